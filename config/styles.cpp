// A style → the command list (entry 0 a header, then one entry per mark)
// and the style settings, from a style block of the system file or from the
// search box's text.
#include "config/styles.h"

#include "config/messages.h"
#include "config/sys_integer.h"
#include "config/sys_keys.h"
#include "config/sys_scan.h"
#include "config/system_file.h"
#include "config/system_file_snapshot.h"

namespace kivra {

namespace {

void ResetSettings(StyleState& st) {
  st.TreeDiagramFlag = false;
  st.InitialLevel = 1;
  st.FixedLineNumber = 1;
}

int32_t SettingValue(const std::string& line) {
  return LenientInteger(std::string_view(line).substr(sysscan::kKeyBytes));
}

// The pseudo-style's commands: the search text is its only mark. An empty
// text keeps the previous commands.
void BuildSearchTextCommands(StyleState& st, const std::string& text,
                             IUserMessages& messages) {
  if (text.empty()) return;
  st.Memo1.clear();
  st.Memo1.push_back(text);
  ResetSettings(st);
  st.Memo1.push_back(MarkToPattern(text, messages));
}

}  // namespace

bool IsSearchTextStyle(const std::string& selectedName) {
  return selectedName == syskeys::Get().readTextStyle;
}

void ReadStyleBlockFromBytes(StyleState& st, const std::string& bytes,
                             IUserMessages& messages) {
  const syskeys::Texts& k = syskeys::Get();
  st.TreeDiagramFlag = false;
  if (st.SelectedStyleIndex < 0) return;

  SysLineReader reader(bytes);
  std::string line;
  FindStyleTitle(reader, st.SelectedStyleIndex, line);
  st.Memo1.clear();
  st.Memo1.push_back(line);
  ResetSettings(st);

  // The end line is converted like a mark and closes the block; a title
  // line closes it too (without an entry), since it starts the next style.
  while (!BeginsWith(line, k.end) && !reader.Eof()) {
    line = reader.ReadLine();
    if (BeginsWith(line, k.title)) break;
    bool setting = false;
    if (BeginsWith(line, k.treeDiagram)) {
      st.TreeDiagramFlag = true;
      setting = true;
    }
    if (BeginsWith(line, k.initialLevel)) {
      st.InitialLevel = SettingValue(line);
      setting = true;
    }
    if (BeginsWith(line, k.fixedLine)) {
      st.FixedLineNumber = SettingValue(line);
      setting = true;
    }
    if (setting) continue;
    if (BeginsWith(line, k.chiko)) {
      for (const std::string& mark : k.standardMarks) st.Memo1.push_back(mark);
    } else {
      st.Memo1.push_back(MarkToPattern(line, messages));
    }
  }
  if (st.FixedLineNumber == 0) st.FixedLineNumber = 1;
}

void ReadStyleBlock(StyleState& st, const std::string& systemFilePath,
                    IUserMessages& messages) {
  if (st.SelectedStyleIndex < 0) {
    st.TreeDiagramFlag = false;
    return;
  }
  ReadStyleBlockFromBytes(st, SystemFileBytes(systemFilePath), messages);
}

void SelectStyle(StyleState& st, int selectedIndex,
                 const std::string& selectedName,
                 const std::string& systemFilePath, const std::string& searchText,
                 IUserMessages& messages) {
  st.SelectedStyleIndex = selectedIndex;
  st.SelectedStyleName = selectedName;
  if (IsSearchTextStyle(selectedName)) {
    BuildSearchTextCommands(st, searchText, messages);
  } else {
    ReadStyleBlock(st, systemFilePath, messages);
  }
  if (st.Memo1.empty()) {
    messages.ShowMessage(Message(Msg::kNoMarks),
                         Topmost::Suspend);
  }
}

}  // namespace kivra
