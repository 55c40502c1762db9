// The Start command and the jump of a list row: the window's two handlers
// that reach outside the window.
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <ctime>

#include "acquire/acquire_document.h"
#include "app/kivra1.h"
#include "jString/codec.h"
#include "outline/extraction.h"
#include "view/outline_view.h"
#include "view/qt_list_box.h"

#include "acquire/application/read_from_application.h"
#include "jump/jump_to_heading.h"
#include "userfiles/readings_cache.h"

namespace kivra {

namespace {
std::string FromQt(const QString& text) { return Utf8ToCp932(text.toStdString()); }
}  // namespace

// Runs one Start from style to finished list: select the style, acquire the document, extract its
// headings, show them. Each return below first enables btnStart again, and a new early exit must
// do the same.
void TfrmKivra1::RunStart() {
  // The style's commands.
  SearchBoxState box = ReadSearchBox();
  StyleState& style = style_;
  SelectStyle(style, StyleBox1->currentIndex(), FromQt(StyleBox1->currentText()),
              systemFilePath_, box, Messages());
  WriteSearchBox(box);
  std::string commands;
  for (const std::string& line : style.Memo1) commands += Cp932ToUtf8(line) + "\n";
  // The widget gets a UTF-8 copy for display; the extraction below takes its commands from
  // style.Memo1.
  Memo1->setPlainText(QString::fromStdString(commands));
  model_.TreeDiagramFlag = style.TreeDiagramFlag;
  model_.InitialLevel = style.InitialLevel;
  model_.FixedLineNumber = style.FixedLineNumber;

  // A style without commands counts as none chosen. Returning here, ahead of ClearList, means this
  // Start has not yet cleared the outline list.
  if (style.Memo1.empty()) {
    Messages().ShowMessage(Utf8ToCp932("Kivraタイプを先に選択してください"),
                           Topmost::Suspend);
    SetStartEnabled(true);
    return;
  }

  view_->ClearList();
  // Depends on InitialLevel having been copied from the style above.
  model_.ShownLevel = model_.InitialLevel;
  // JumpToRow hands this title to JumpToHeading, so one left from an earlier document must not
  // survive into this Start.
  model_.TargetWindowTitle.clear();
  btnLeft->setEnabled(true);
  btnRight->setEnabled(true);

  AcquireContext acquire{*services_.clipboard,
                         *services_.waiter,
                         Messages(),
                         [this](bool enabled) { SetStartEnabled(enabled); },
                         services_.chooseFile,
                         {},
                         tempDir_.get()};
  // Passed as a callback so that the desktop is touched only if AcquireDocument asks for an
  // application's text; the result is repacked into the outcome type it expects.
  acquire.readFromApplication = [this](const std::string& target, const std::string& title) {
    AppReadContext app{*services_.desktop,
                       *services_.clipboard,
                       *services_.waiter,
                       Messages(),
                       [this](bool e) { SetStartEnabled(e); },
                       systemFilePath_,
                       [this] { return NewReadingPath(environment_, std::time(nullptr)); }};
    const AppReadResult r = ReadFromApplication(app, target, title);
    return AppReadOutcome{r.ok, r.usedFileOutput, r.waitTime, r.filePath};
  };
  // The clipboard's text is on disk only until it has been read, whatever
  // becomes of this Start.
  struct RemoveWhenRead {
    PrivateTempDir& dir;
    // Being a destructor, this also runs on the early returns and when an exception leaves the
    // function.
    ~RemoveWhenRead() { dir.RemoveFiles(); }
  } removeWhenRead{*tempDir_};
  if (AcquireDocument(acquire, model_, FromQt(ComboBox1->currentText()),
                      FromQt(ComboBox2->currentText()), waitTime_) != AcquireResult::Ready) {
    SetStartEnabled(true);
    return;
  }

  // The text is held in memory from here on, and extraction works on this string.
  const std::string document = LoadDocument(model_.TempFilePath);
  ListBox1->SetRows({});
  ExtractionHooks hooks;
  hooks.onLevel = [this](int level) {
    lblLevel->setText(QString::number(level));
    // setText only schedules a paint; repaint draws at once, so progress shows while RunExtraction
    // occupies this handler.
    lblLevel->repaint();
  };
  hooks.onCount = [this](int count) {
    SetCountCaption(QString::number(count));
    Label1->repaint();
  };
  hooks.pump = [this] { services_.waiter->Pump(); };
  if (RunExtraction(model_, style.Memo1, document, Messages(), hooks) !=
      ExtractionResult::Completed) {
    SetStartEnabled(true);
    return;
  }
  view_->ShowOutlineList(0);
  Messages().SoundBeep(Beep::Default);
  SetStartEnabled(true);
}

// Works on a snapshot of the list's rows, copied in list order so that the index row means the
// same in both.
void TfrmKivra1::JumpToRow(int row) {
  // Read again at each jump, so a target picked after Start takes effect, while the window title
  // still comes from the model.
  model_.JumpTargetName = FromQt(ComboBox2->currentText());
  std::vector<std::string> rows;
  rows.reserve(static_cast<size_t>(ListBox1->Count()));
  for (int r = 0; r < ListBox1->Count(); ++r) rows.push_back(ListBox1->Row(r));
  JumpContext jump{*services_.desktop, *services_.clipboard, *services_.waiter,
                   Messages(), systemFilePath_, waitTime_};
  // The lambda leaves the mapping from list row to outline item to the view.
  JumpToHeading(jump, model_, rows, row, model_.JumpTargetName, model_.TargetWindowTitle,
                [this](int r) { return view_->RowToItem(r); });
}

}  // namespace kivra
