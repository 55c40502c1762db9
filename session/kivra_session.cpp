/*
 * Runs the user's two main actions: Start turns a document into an outline, and Jump goes from an
 * outline row to its place in the target. Start selects the style, acquires the text into a file
 * named in run_, opens it and passes it to Extract, which fills model_ and shows the result. Jump
 * relies on what Start left behind, above all the target window's title in run_. Open has to
 * succeed first, since it sets the system file path both use. Every normal return of Start and
 * Extract enables the start button again.
 */
#include "session/kivra_session.h"

#include <ctime>
#include <optional>

#include "acquire/acquire_document.h"
#include "acquire/application/read_from_application.h"
#include "config/messages.h"
#include "config/system_file_snapshot.h"
#include "grep/tgrep.h"
#include "platform/clipboard_keeper.h"
#include "jString/codec.h"
#include "jump/clipboard_too_large.h"
#include "jump/jump_to_heading.h"
#include "outline/extraction.h"
#include "platform/desktop/undriven_desktop.h"
#include "session/rejected_pattern.h"
#include "userfiles/readings_cache.h"
#include "userfiles/system_file_search.h"
#include "view/search_box_state.h"

namespace kivra {

// tempDir_ reads the environment from ports_, as the parameter has been moved from by then; ports_
// must therefore stay declared before tempDir_.
KivraSession::KivraSession(SessionPorts ports)
    : ports_(std::move(ports)), tempDir_(ports_.environment) {}

LoadSystemFileResult KivraSession::Open(const std::string& programDir) {
  LoadSystemFileResult loaded =
      LoadSystemFile(programDir, SystemFileCandidates(programDir, ports_.environment));
  // A failed load keeps the path of an earlier successful one.
  if (loaded.fatalMessage.empty()) {
    systemFilePath_ = loaded.SystemFilePath;
  }
  return loaded;
}

void KivraSession::Start(const StartChoice& choice, IStartScreen& screen) {
  const SystemFileSnapshot oneReading(systemFilePath_);
  // The style's commands; the search-text style's text joins the history.
  SearchBoxState box = screen.ReadSearchBox();
  if (IsSearchTextStyle(choice.styleName) && !box.text.empty())
    AddToSearchHistory(box, box.text);
  // This comes before anything that reads style_: the tree flag, the fixed line number, the
  // commands and the first level shown.
  SelectStyle(style_, choice.styleIndex, choice.styleName, systemFilePath_, box.text,
              ports_.messages);
  screen.WriteSearchBox(box);
  // The search-text style without a text reuses the last commands; the tree
  // toggle then stays as the user left it.
  if (!(IsSearchTextStyle(choice.styleName) && box.text.empty()))
    screen.SetTreeShown(style_.TreeDiagramFlag);
  model_.FixedLineNumber = style_.FixedLineNumber;

  // Without commands there is nothing to extract. Leaving before ClearOutline keeps the outline on
  // screen.
  if (style_.Memo1.empty()) {
    ports_.messages.ShowMessage(Message(Msg::kSelectTypeFirst), Topmost::Suspend);
    screen.SetStartEnabled(true);
    return;
  }

  screen.ClearOutline();
  screen.SetShownLevel(style_.InitialLevel);
  // Jump passes this title on, so one from an earlier document must not survive.
  run_.TargetWindowTitle.clear();
  // The flag still tells how the previous extraction ended; Extract sets it anew.
  screen.SetOutlineButtonsEnabled(outlineIntact_);

  const auto setStartEnabled = [&screen](bool enabled) { screen.SetStartEnabled(enabled); };
  AcquireContext acquire{ports_.clipboard, ports_.waiter,  ports_.messages, setStartEnabled,
                         ports_.chooseFile, {},             &tempDir_,  {}};
  // acquire is captured by reference because clipboardTaken and giveClipboardBack are filled in
  // further down; they are read only when the reading starts.
  acquire.readFromApplication = [this, &setStartEnabled, &acquire](const std::string& target,
                                                                   const std::string& title) {
    if (TellDesktopNotDriven()) {
      setStartEnabled(true);
      return AppReadResult{false, false, waitTime_, {}};
    }
    AppReadContext app{ports_.desktop,  ports_.clipboard, ports_.waiter,
                       ports_.messages, setStartEnabled,  systemFilePath_,
                       acquire.clipboardTaken,
                       [this] { return NewReadingPath(ports_.environment, std::time(nullptr)); },
                       acquire.giveClipboardBack};
    return ReadFromApplication(app, target, title);
  };
  // The clipboard's text is on disk only until it has been read, whatever
  // becomes of this Start.
  struct RemoveWhenRead {
    // As a local's destructor this runs at each return below and also when Extract throws. It
    // comes after Extract, so the file exists for as long as the document is in use.
    PrivateTempDir& dir;
    ~RemoveWhenRead() { dir.RemoveFiles(); }
  } removeWhenRead{tempDir_};
  // Reading from an application borrows the clipboard: the user's comes back
  // once the text is read, or on any failure.
  // A format too large to keep stops the reading before anything is touched.
  std::optional<ClipboardKeeper> keeper;
  // With the clipboard itself as the target there is nothing to give back, so no keeper is made
  // and the two callbacks stay unset.
  if (choice.documentSource == DocumentSource::Application && !choice.jumpTarget.IsClipboard()) {
    keeper.emplace(ports_.clipboard);
    if (TellClipboardTooLarge(*keeper, ports_.messages, Borrower::kReading)) {
      screen.SetStartEnabled(true);
      return;
    }
    acquire.clipboardTaken = [&keeper] { keeper->MarkOurs(); };
    acquire.giveClipboardBack = [&keeper] { keeper->Restore(); };
  }
  const AcquireResult acquired =
      AcquireDocument(acquire, run_, choice.documentSource, choice.jumpTarget, waitTime_);
  // Comes before the result is tested, so a failed reading gives the clipboard back too. The
  // reading may already have done so through giveClipboardBack.
  if (keeper) keeper->Restore();
  if (acquired != AcquireResult::Ready) {
    screen.SetStartEnabled(true);
    return;
  }

  const Document document = Document::Open(run_.TempFilePath);
  RecordReadingAsRead(run_.TempFilePath);  // a reading's copy, as read: prunable once old
  screen.ClearOutline();
  Extract(document, screen);
}

void KivraSession::Extract(const Document& document, IStartScreen& screen) {
  ExtractionHooks hooks;
  hooks.onLevel = [&screen](int level) { screen.ShowSearchLevel(level); };
  hooks.onCount = [&screen](int count) { screen.ShowItemCount(count); };
  hooks.pump = [this] { ports_.waiter.Pump(); };
  // Any end but a completed run leaves a half-written outline behind.
  outlineIntact_ = false;
  // Holds the flag by reference and so sees its value on leaving: true after a completed run, when
  // it does nothing, and false after a cancelled one or an exception, when it disables the outline
  // buttons.
  struct KeepHalfBuiltOutlineOut {
    IStartScreen& screen;
    const bool& intact;
    ~KeepHalfBuiltOutlineOut() {
      if (!intact) screen.SetOutlineButtonsEnabled(false);
    }
  } guard{screen, outlineIntact_};
  ExtractionResult result;
  try {
    result = RunExtraction(model_, style_.Memo1, document, ports_.messages, hooks);
  } catch (const EGrepError& e) {
    // The engine's message stays the first line; the second says where.
    const std::optional<RejectedPattern> rejected = RejectedPatternOf(e);
    // An error that names no pattern of the style goes on to the caller unchanged.
    if (!rejected) throw;
    screen.ShowSearchLevel(rejected->level);
    throw EGrepError(e.message() + "\r\n" +
                     DescribeRejectedPattern(style_.SelectedStyleName, *rejected));
  }
  if (result != ExtractionResult::Completed) {
    screen.SetStartEnabled(true);
    return;
  }
  outlineIntact_ = true;
  screen.SetOutlineButtonsEnabled(true);  // the list's refill then sets the level buttons
  screen.ShowOutline();
  ports_.messages.SoundBeep(Beep::Default);
  screen.SetStartEnabled(true);
}

// True means the user has been told and the caller must stop. An empty name stands for a desktop
// that can be driven.
bool KivraSession::TellDesktopNotDriven() {
  const std::string desktop = UndrivenDesktopName(ports_.desktop);
  if (desktop.empty()) return false;
  const UndrivenReason reason = UndrivenDesktopReason(ports_.desktop);
  // Any reason but the two named ones gets the general message.
  const Msg message = reason == UndrivenReason::kKeysRefused         ? Msg::kKWinKeysRefused
                      : reason == UndrivenReason::kGnomeExtensionOff ? Msg::kGnomeExtensionOff
                                                                     : Msg::kDesktopNotDriven;
  ports_.messages.ShowMessage(MessageWith(message, {Utf8ToCp932(desktop)}), Topmost::Suspend);
  return true;
}

void KivraSession::Jump(const ShownRows& rows, int row, const JumpTarget& target) {
  const SystemFileSnapshot oneReading(systemFilePath_);
  run_.JumpTargetName = target.Name();
  // A clipboard target is let through even where the desktop cannot be driven. The target's name
  // is already stored by then, so a refused jump records it too.
  if (!target.IsClipboard() && TellDesktopNotDriven()) return;
  JumpContext jump{ports_.desktop,  ports_.clipboard, ports_.waiter, ports_.messages,
                   systemFilePath_, waitTime_,        ports_.carets};
  JumpToHeading(jump, rows, row, target, run_.TargetWindowTitle);
}

}  // namespace kivra
