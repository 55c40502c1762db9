/*
 * Simulates a desktop in memory: a stack of windows, a foreground window, counts of held keys and
 * a log of key events that a test reads back. Requests to come to the front may take effect only
 * after some calls of PumpStep, which also advances the clock. Key presses and typed characters
 * pass through PressAllowed first; releases do not, so a key that is down can be let go even after
 * the check starts refusing.
 */
#include "tests/support/fake_desktop.h"

#include <cstdio>

namespace kivra {
namespace {

std::string Hex(unsigned v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02x", v);
  return buf;
}

// A US layout as VkKeyScanA reports it.
void FillUsLayout(std::map<uint8_t, uint16_t>& layout) {
  // The low byte is the virtual key and kShiftBit says Shift is needed: 'a' gives 0x41, 'A' gives
  // kShiftBit | 0x41.
  for (int c = 'a'; c <= 'z'; ++c) layout[c] = static_cast<uint16_t>(c - 'a' + 'A');
  for (int c = 'A'; c <= 'Z'; ++c) layout[c] = static_cast<uint16_t>(kShiftBit | c);
  for (int c = '0'; c <= '9'; ++c) layout[c] = static_cast<uint16_t>(c);
  // Each character's position is its digit: '@' at index 2 is Shift with '2'.
  const char* shiftedDigits = ")!@#$%^&*(";
  for (int d = 0; d < 10; ++d)
    layout[static_cast<uint8_t>(shiftedDigits[d])] = static_cast<uint16_t>(kShiftBit | ('0' + d));
  struct Oem { char plain, shifted; uint8_t vk; };
  const Oem oems[] = {{';', ':', 0xBA}, {'=', '+', 0xBB}, {',', '<', 0xBC},
                      {'-', '_', 0xBD}, {'.', '>', 0xBE}, {'/', '?', 0xBF},
                      {'`', '~', 0xC0}, {'[', '{', 0xDB}, {'\\', '|', 0xDC},
                      {']', '}', 0xDD}, {'\'', '"', 0xDE}};
  for (const Oem& o : oems) {
    layout[static_cast<uint8_t>(o.plain)] = o.vk;
    layout[static_cast<uint8_t>(o.shifted)] = static_cast<uint16_t>(kShiftBit | o.vk);
  }
  layout[' '] = vk::kSpace;
  layout['\t'] = vk::kTab;
  layout['\r'] = vk::kReturn;
  layout['\b'] = vk::kBack;
  layout[0x1B] = vk::kEscape;
}

}  // namespace

FakeDesktop::FakeDesktop() { FillUsLayout(layout_); }

FakeWindow& FakeDesktop::AddWindow(const std::string& title, uint32_t processId) {
  FakeWindow w;
  w.id = nextId_++;
  w.title = title;
  w.processId = processId;
  // The front of the list is the top of the stack; the foreground window is kept apart and does
  // not change here.
  windows_.insert(windows_.begin(), w);
  return windows_.front();
}

FakeWindow* FakeDesktop::Find(WindowId w) {
  for (FakeWindow& f : windows_)
    if (f.id == w) return &f;
  return nullptr;
}

std::string FakeDesktop::KeyLog() const {
  std::string out;
  for (const std::string& e : log_) {
    if (!out.empty()) out += ' ';
    out += e;
  }
  return out;
}

std::vector<uint8_t> FakeDesktop::KeysHeld() const {
  std::vector<uint8_t> keys;
  for (const auto& [key, count] : held_)
    if (count > 0) keys.push_back(key);
  return keys;
}

std::vector<WindowId> FakeDesktop::WindowsTopDown() {
  std::vector<WindowId> ids;
  for (const FakeWindow& f : windows_) ids.push_back(f.id);
  return ids;
}

std::string FakeDesktop::WindowTitle(WindowId w) {
  ++titleReads;
  const FakeWindow* f = Find(w);
  if (f == nullptr) return "";
  return f->title.substr(0, 254);
}

std::string FakeDesktop::WindowClass(WindowId w) {
  const FakeWindow* f = Find(w);
  return f == nullptr ? "" : f->className;
}

uint32_t FakeDesktop::WindowProcessId(WindowId w) {
  const FakeWindow* f = Find(w);
  return f == nullptr ? 0 : f->processId;
}

bool FakeDesktop::IsMinimized(WindowId w) {
  const FakeWindow* f = Find(w);
  return f != nullptr && f->minimized;
}

void FakeDesktop::Restore(WindowId w) {
  restored.push_back(w);
  if (FakeWindow* f = Find(w)) f->minimized = false;
}

// True means the request was accepted, not that the window is in front; callers have to pump and
// look again.
bool FakeDesktop::BringToFront(WindowId w) {
  frontRequests.push_back(w);
  FakeWindow* f = Find(w);
  if (f == nullptr || f->refusesFront) return false;
  if (f->pumpsUntilFront < 0) return true;  // never arrives
  if (f->pumpsUntilFront == 0) {
    foreground_ = w;
  } else {
    pendingFront_ = w;
    pendingPumps_ = f->pumpsUntilFront;
  }
  return true;
}

void FakeDesktop::PumpStep() {
  ++pumpSteps;
  clockMs_ += kMsPerPump;
  // The count drops before it is tested, so a window with pumpsUntilFront 2 arrives on the second
  // step, before onPump runs.
  if (pendingFront_ != 0 && --pendingPumps_ <= 0) {
    foreground_ = pendingFront_;
    pendingFront_ = 0;
  }
  if (onPump) onPump();
}

bool FakeDesktop::PressAllowed() {
  // Runs before the check and outside the focus lock, so whatever a test changes here is already
  // in place when pressCheck_ decides.
  if (beforePress) beforePress();
  if (!pressCheck_) return true;
  LockFocus(true);
  ++checksUnderLock;
  const bool allowed = pressCheck_();
  LockFocus(false);
  return allowed;
}

void FakeDesktop::KeyDown(uint8_t virtualKey) {
  if (!PressAllowed()) {
    log_.push_back("-" + Hex(virtualKey));
    return;
  }
  log_.push_back("D" + Hex(virtualKey));
  ++held_[virtualKey];
  // Called after the key is logged and counted, so the callback sees it as held.
  if (onKeyDown) onKeyDown(virtualKey);
}

void FakeDesktop::KeyUp(uint8_t virtualKey) {
  log_.push_back("U" + Hex(virtualKey));
  --held_[virtualKey];
  // A tap of a lock key switches the lock.
  if (virtualKey == vk::kCapital) capsLock = !capsLock;
  if (virtualKey == vk::kKana) kanaLock = !kanaLock;
}

bool FakeDesktop::LockOn(uint8_t virtualKey) {
  const auto it = held_.find(virtualKey);
  const bool held = it != held_.end() && it->second > 0;
  // A lock key reads as on while it is down; after its release the state that KeyUp toggled
  // decides.
  if (virtualKey == vk::kCapital) return capsLock || held;
  if (virtualKey == vk::kKana) return kanaLock || held;
  return held;
}

uint16_t FakeDesktop::KeyScan(uint8_t byte) {
  const auto it = layout_.find(byte);
  return it == layout_.end() ? kNoKey : it->second;
}

bool FakeDesktop::TypeCharacter(std::string_view cp932Char) {
  // This failure comes before PressAllowed, so it runs no callback or check and leaves no log
  // entry, whereas a refused character logs "-C".
  if (typingFails) return false;
  if (!PressAllowed()) {
    log_.push_back("-C");
    return false;
  }
  std::string e = "C";
  // The cast keeps bytes from 0x80 up from being sign-extended where char is signed; the bytes 82
  // A0 are logged as "C82a0".
  for (char c : cp932Char) e += Hex(static_cast<unsigned char>(c));
  log_.push_back(e);
  return true;
}

}  // namespace kivra
