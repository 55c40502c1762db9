/*
 * Builds the main window and ties its widgets to the session and the outline view. Most clicks go
 * through RunHandler, which admits one command at a time and turns exceptions into an error box;
 * from there a Start or a jump goes to session_, and a change of the shown outline to view_. What
 * they have to show comes back through the nested adapters StartScreen, ViewControls and
 * WindowMessages. Text is Unicode in the widgets and code page 932 in the core, and is converted
 * where it crosses. The constructor's order matters: ports, widgets, session, view, handlers, and
 * FormCreate to fill the lists.
 */
#include "app/kivra1.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <utility>

#include "app/caption_label.h"
#include "app/combo_arrow_style.h"
#include "app/fonts.h"
#include "app/help_window.h"
#include "app/program_icon.h"
#include "app/version.h"
#include "acquire/document_source.h"
#include "common/kivra_error.h"
#include "config/messages.h"
#include "jString/codec.h"
#include "jump/jump_target.h"
#include "platform/desktop/null_desktop.h"
#include "platform/qt/qt_ports.h"
#include "view/outline_search.h"
#include "view/outline_view.h"
#include "view/qt_list_box.h"

namespace kivra {

namespace {

QString ToQt(const std::string& cp932) {
  return QString::fromStdString(Cp932ToUtf8(cp932));
}
std::string FromQt(const QString& text) { return Utf8ToCp932(text.toStdString()); }

// The chosen item's bytes as the system file gave them.
std::string ItemBytes(const QComboBox& box) {
  // An item added without data, or a box with no current item, falls back on the visible text
  // converted to code page 932.
  const QVariant bytes = box.currentData();
  return bytes.isValid() ? bytes.toByteArray().toStdString() : FromQt(box.currentText());
}

// The source list's captions, each with the source it stands for.
const std::pair<QString, DocumentSource> kSources[] = {
    {QStringLiteral("アプリケーション"), DocumentSource::Application},
    {QStringLiteral("クリップボード"), DocumentSource::Clipboard},
    {QStringLiteral("ファイル"), DocumentSource::File},
};

DocumentSource ChosenSource(const QComboBox& box) {
  const QVariant source = box.currentData();
  // The number is the enum value that setupControls stored with the caption. With no current item
  // the source is Application.
  return source.isValid() ? static_cast<DocumentSource>(source.toInt()) : DocumentSource::Application;
}

constexpr int kLeft = 269, kTop = 107, kOuterWidth = 481, kOuterHeight = 487;
// The list's top inside the window, below the rows of controls. setupControls and FormResize must
// agree on it.
constexpr int kListTop = 88;

}  // namespace

// Messages of the core and the view: under the always-on-top suspension when
// asked for, then through the sink.
class TfrmKivra1::WindowMessages : public IUserMessages {
 public:
  WindowMessages(TfrmKivra1& window, IMessageSink& sink) : window_(window), sink_(sink) {}
  void ShowMessage(const std::string& cp932Text, Topmost mode) override {
    // Topmost::Suspend takes the window out of the always-on-top state while the box is open, so
    // that the box cannot end up behind it. Other modes go straight to the sink.
    if (mode == Topmost::Suspend)
      window_.SuspendTopmost([&] { sink_.ShowMessage(cp932Text, mode); });
    else
      sink_.ShowMessage(cp932Text, mode);
  }
  void SoundBeep(Beep kind) override { sink_.SoundBeep(kind); }

 private:
  TfrmKivra1& window_;
  IMessageSink& sink_;
};

// Lets the outline view set the level buttons and captions without knowing the widgets. Captions
// arrive in code page 932 and are converted here.
class TfrmKivra1::ViewControls : public IOutlineControls {
 public:
  explicit ViewControls(TfrmKivra1& w) : w_(w) {}
  void SetLeftEnabled(bool enabled) override { w_.btnLeft->setEnabled(enabled); }
  void SetRightEnabled(bool enabled) override { w_.btnRight->setEnabled(enabled); }
  void SetLevelCaption(const std::string& cp932) override { w_.lblLevel->setText(ToQt(cp932)); }
  void SetCountCaption(const std::string& cp932) override { w_.SetCountCaption(ToQt(cp932)); }

 private:
  TfrmKivra1& w_;
};

// What a Start shows, on the window's widgets.
class TfrmKivra1::StartScreen : public IStartScreen {
 public:
  explicit StartScreen(TfrmKivra1& w) : w_(w) {}
  SearchBoxState ReadSearchBox() override { return w_.ReadSearchBox(); }
  void WriteSearchBox(const SearchBoxState& box) override { w_.WriteSearchBox(box); }
  void SetStartEnabled(bool enabled) override { w_.SetStartEnabled(enabled); }
  void SetOutlineButtonsEnabled(bool enabled) override {
    w_.btnLeft->setEnabled(enabled);
    w_.btnRight->setEnabled(enabled);
    w_.btnEdazu->setEnabled(enabled);
  }
  void ClearOutline() override { w_.view_->ClearList(); }
  void SetTreeShown(bool shown) override { w_.view_->Display().TreeDiagramFlag = shown; }
  void SetShownLevel(int level) override { w_.view_->Display().ShownLevel = level; }
  void ShowSearchLevel(int level) override {
    w_.lblLevel->setText(QString::number(level));
    // setText leaves the painting to the event loop, which a Start under way may not return to for
    // a while; repaint draws the number at once.
    w_.lblLevel->repaint();
  }
  void ShowItemCount(int count) override {
    w_.SetCountCaption(QString::number(count));
    w_.Label1->repaint();
  }
  void ShowOutline() override { w_.view_->ShowNewOutline(); }

 private:
  TfrmKivra1& w_;
};

TfrmKivra1::TfrmKivra1(KivraServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
  // A port passed in by the caller is used as it is. For each missing one the window makes a
  // default, keeps it in an own... member and points services_ at it, so the code below can use
  // the ports without testing them.
  if (services_.boxes == nullptr) {
    ownBoxes_ = std::make_unique<QtMessageBoxes>(this);
    services_.boxes = ownBoxes_.get();
  }
  if (services_.clipboard == nullptr) {
    ownClipboard_ = std::make_unique<QtClipboard>();
    services_.clipboard = ownClipboard_.get();
  }
  if (services_.waiter == nullptr) {
    ownWaiter_ = std::make_unique<QtWaiter>();
    services_.waiter = ownWaiter_.get();
  }
  if (services_.desktop == nullptr) {
    ownDesktop_ = CreateNullDesktop(
        [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    services_.desktop = ownDesktop_.get();
  }
  if (!services_.chooseFile) {
    services_.chooseFile = [this] {
      return QFileDialog::getOpenFileName(this).toStdString();
    };
  }
  if (services_.programDir.empty()) services_.programDir = ProgramDir();
  if (services_.helpFile.empty()) services_.helpFile = HelpFilePath();
  // Made before the session and the view, which are both given *messages_.
  messages_ = std::make_unique<WindowMessages>(*this, *services_.boxes);

  setupWindow();
  setupControls();
  setupTabOrder();
  viewControls_ = std::make_unique<ViewControls>(*this);
  session_ = std::make_unique<KivraSession>(SessionPorts{
      *messages_, *services_.clipboard, *services_.waiter, *services_.desktop,
      services_.chooseFile, services_.environment.value_or(UserEnvironment::FromProcess()),
      services_.carets});
  // Needs ListBox1 from setupControls and the model of the session, so it comes after both.
  view_ = std::make_unique<OutlineView>(session_->Model(), *ListBox1, *viewControls_,
                                        *messages_);
  startScreen_ = std::make_unique<StartScreen>(*this);
  // Connected only now, as the handlers use session_, view_ and startScreen_.
  connectHandlers();
  // False when the system file gave a fatal message; the lists are then empty and no about box is
  // made.
  created_ = FormCreate();
  if (created_) aboutBox_ = new TAboutBox(this);  // created hidden, as at start-up
}

TfrmKivra1::~TfrmKivra1() = default;

IUserMessages& TfrmKivra1::Messages() { return *messages_; }

// The window is still hidden here, so Qt holds the resize event back until it is shown.
// FormResize, which uses ListBox1, therefore runs after setupControls has made the list.
void TfrmKivra1::setupWindow() {
  setObjectName(QStringLiteral("frmKivra1"));
  setWindowTitle(QStringLiteral("Kivra９５"));
  setWindowIcon(ProgramIcon());
  setFont(PGothicFont(12));
  // The outer size is fitted once the frame is known (see FitOuterSize).
  resize(kOuterWidth, kOuterHeight);
  move(kLeft, kTop);
}

void TfrmKivra1::setupControls() {
  // Takes the member pointer by reference and fills it in. Places are in pixels inside the window,
  // as x, y, width and height.
  auto button = [this](QPushButton*& b, const char* name, const QString& text,
                       const QString& tip, QRect place, const QFont& font) {
    b = new QPushButton(text, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(tip);
    b->setGeometry(place);
    b->setFont(font);
    b->setAutoDefault(false);
  };
  const QFont small = PGothicFont(12);
  QStyle* st = style();

  button(btnEND, "btnEND", QStringLiteral("終了"),
         QStringLiteral("Kivra９５終了だめなら強制終了して"), {152, 32, 65, 25},
         PGothicFont(15));
  button(btnStart, "btnStart", QStringLiteral("開始"), QString(), {152, 8, 65, 25},
         PGothicFont(15));
  btnStart->setIcon(st->standardIcon(QStyle::SP_DialogOkButton));
  btnStart->setDefault(true);
  button(btnLeft, "btnLeft", QString(), QStringLiteral("表示階層を上へ"),
         {8, 56, 33, 25}, small);
  btnLeft->setIcon(st->standardIcon(QStyle::SP_ArrowLeft));
  button(btnRight, "btnRight", QString(), QStringLiteral("表示階層を下に"),
         {104, 56, 33, 25}, small);
  btnRight->setIcon(st->standardIcon(QStyle::SP_ArrowRight));

  ListBox1 = new KivraListBox(this);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  ListBox1->setFont(PGothicFont(16));
  // Only a starting size: FormResize fits the list to the window when the first resize event
  // comes.
  ListBox1->setGeometry(0, kListTop, 457, 353);

  button(btnEdazu, "btnEdazu", QStringLiteral("枝図"),
         QStringLiteral("枝図か通常図かトグル"), {152, 56, 65, 25}, PGothicFont(15));

  button(btnCopy, "btnCopy", QStringLiteral("Copy"),
         QStringLiteral("アウトラインをクリップボードへコピー"), {272, 48, 49, 17},
         SerifFont(13, true));
  button(btnHelp, "btnHelp", QStringLiteral("Help"), QStringLiteral("クリックしてみて"),
         {272, 32, 49, 17}, small);
  button(btnAbout, "btnAbout", QStringLiteral("version"),
         QStringLiteral("クリックしてして"), {320, 32, 49, 17}, small);

  auto combo = [this](QComboBox*& c, const char* name, const QString& tip, QRect place) {
    c = new QComboBox(this);
    c->setObjectName(QString::fromLatin1(name));
    c->setToolTip(tip);
    c->setGeometry(place);
  };
  combo(ComboBox1, "ComboBox1", QStringLiteral("入力先"), {8, 8, 137, 20});
  for (const auto& [caption, source] : kSources) ComboBox1->addItem(caption, static_cast<int>(source));
  combo(ComboBox2, "ComboBox2", QStringLiteral("ジャンプ先"), {8, 32, 137, 20});

  CheckBox1 = new QCheckBox(QStringLiteral("常に手前に"), this);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  CheckBox1->setToolTip(QStringLiteral("常に手前に表示ならチェック"));
  CheckBox1->setGeometry(336, 64, 89, 17);

  combo(StyleBox1, "StyleBox1", QStringLiteral("アウトライン作成のスタイル指定"),
        {224, 8, 241, 21});
  StyleBox1->setFont(PGothicFont(13));
  StyleBox1->setMaxVisibleItems(20);

  button(search, "search", QStringLiteral("下検索"), QStringLiteral("下を探索"),
         {224, 48, 49, 17}, small);
  combo(searchBox, "searchBox", QStringLiteral("検索文字列入力"), {224, 64, 105, 20});
  searchBox->setEditable(true);
  // The prompt is as wide as the field Windows left beside its narrower arrow.
  auto* arrowStyle = new NarrowComboArrowStyle(15);
  // setStyle does not take ownership of a style; as a child of the box it is deleted together with
  // it.
  arrowStyle->setParent(searchBox);
  searchBox->setStyle(arrowStyle);
  searchBox->setInsertPolicy(QComboBox::NoInsert);  // the search keeps the history
  searchBox->setEditText(QStringLiteral("検索文字列入力"));
  searchBox->lineEdit()->setCursorPosition(0);  // show the text from its start
  button(searchboxup, "searchboxup", QStringLiteral("上検索"),
         QStringLiteral("上を探索する"), {224, 32, 49, 17}, small);

  // The level caption and the item count overlap by three rows. The level
  // caption is drawn above the count and keeps its label's full height; the
  // count's digits sit on its label's bottom edge, below the level label.
  // Each font is the largest, up to the form's size, whose glyphs fit there.
  const qreal dpr = devicePixelRatioF();
  auto* level = new CaptionLabel(QStringLiteral("0/0"), this);
  level->setObjectName(QStringLiteral("lblLevel"));
  level->setToolTip(QStringLiteral("表示階層／全階層"));
  level->setGeometry(56, 56, 34, 19);
  // Every caption that can appear, from 0/0 to 9/9, is measured (1 + 2 + ... + 10 = 55 texts), so
  // that one font size and one baseline suit them all.
  QStringList levels;  // shown level / all levels, up to nine levels
  for (int all = 0; all <= 9; ++all)
    for (int shown = 0; shown <= all; ++shown) levels << QStringLiteral("%1/%2").arg(shown).arg(all);
  level->setFont(FitInk(PGothicFont(19, true), levels, level->size(), dpr));
  // Puts the highest ink of all the captions exactly on the label's top edge.
  level->SetBaseline(InkOf(level->font(), levels, dpr).above);
  lblLevel = level;

  auto* count = new CaptionLabel(QStringLiteral("000"), this);
  count->setObjectName(QStringLiteral("Label1"));
  count->setToolTip(QStringLiteral("表示項目数"));
  count->setGeometry(64, 72, 18, 11);
  const QStringList digits = {"000", "111", "222", "333", "444",
                              "555", "666", "777", "888", "999"};
  // The rows of the count that lie under the level label: the bottoms are 72 + 11 - 1 = 82 and 56
  // + 19 - 1 = 74, which leaves 8 rows for the digits.
  const int belowLevel = count->geometry().bottom() - level->geometry().bottom();
  count->setFont(FitInk(PGothicFont(11), digits, {count->width(), belowLevel}, dpr));
  // The lowest ink then touches the bottom edge of the 11 pixel high label.
  count->SetBaseline(count->height() - InkOf(count->font(), digits, dpr).below);
  Label1 = count;
  // The count was created later and so lies on top; this puts the level caption above it.
  lblLevel->raise();

  // Small push buttons keep their text inside 17 pixels of height.
  for (QPushButton* b : {btnCopy, btnHelp, btnAbout, search, searchboxup})
    b->setStyleSheet(QStringLiteral("padding: 0px;"));
}

void TfrmKivra1::setupTabOrder() {
  QWidget* order[] = {btnEND, btnStart,  btnLeft,  btnRight,  ListBox1,
                      btnEdazu, btnCopy, btnHelp,  btnAbout,  ComboBox1,
                      ComboBox2, CheckBox1, StyleBox1, search, searchBox,
                      searchboxup};
  // Each call places the second widget right after the first, so the pairs must be linked from
  // front to back: 16 widgets take 15 calls.
  for (size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
  for (QWidget* w : {static_cast<QWidget*>(lblLevel), static_cast<QWidget*>(Label1)})
    w->setFocusPolicy(Qt::NoFocus);
  btnEND->setFocus();
}

void TfrmKivra1::connectHandlers() {
  connect(btnEND, &QPushButton::clicked, this, [this] { btnEndClick(); });
  connect(btnStart, &QPushButton::clicked, this, [this] { btnStartClick(); });
  connect(btnLeft, &QPushButton::clicked, this, [this] { btnLeftClick(); });
  connect(btnRight, &QPushButton::clicked, this, [this] { btnRightClick(); });
  connect(btnEdazu, &QPushButton::clicked, this, [this] { btnEdazuClick(); });
  connect(btnCopy, &QPushButton::clicked, this, [this] { btnCopyClick(); });
  connect(btnHelp, &QPushButton::clicked, this, [this] { btnHelpClick(); });
  connect(btnAbout, &QPushButton::clicked, this, [this] { btnAboutClick(); });
  connect(search, &QPushButton::clicked, this, [this] { searchClick(); });
  connect(searchboxup, &QPushButton::clicked, this, [this] { searchboxupClick(); });
  // Connected to toggled rather than clicked, because SuspendTopmost changes the box by setChecked
  // and relies on CheckBox1Click running then too.
  connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
  connect(ListBox1, &KivraListBox::userSelected, this, [this] { ListBox1Click(); });
}

// Opens the session on the program's directory and fills the target and style lists from what it
// loaded. On a fatal message it returns before any list is filled.
bool TfrmKivra1::FormCreate() {
  const LoadSystemFileResult loaded = session_->Open(services_.programDir);
  if (!loaded.fatalMessage.empty()) {
    // At start-up the window is not topmost: the message is shown plainly.
    services_.boxes->ShowMessage(loaded.fatalMessage, Topmost::Keep);
    return false;
  }
  // Each item keeps its system-file bytes: some CP932 codes (0xED40…) do not
  // come back the same from Unicode, and targets are found by their bytes.
  for (const std::string& target : loaded.lists.targets)
    ComboBox2->addItem(ToQt(target), QByteArray::fromStdString(target));
  for (const std::string& style : loaded.lists.styles)
    StyleBox1->addItem(ToQt(style), QByteArray::fromStdString(style));
  ComboBox2->setCurrentIndex(0);
  StyleBox1->setCurrentIndex(0);
  ComboBox1->setCurrentIndex(0);
  {
    const QSignalBlocker quiet(CheckBox1);  // unchecked already: no handler runs
    CheckBox1->setChecked(false);
  }
  WasTopmost = false;
  return true;
}

void TfrmKivra1::FitOuterSize() {
  // The outer size includes the frame, which is known only once the window
  // manager has framed the window.
  const QSize frame = frameGeometry().size() - geometry().size();
  // No frame has been reported yet. outerSizeFitted_ stays false, so the timer set in showEvent
  // tries once more.
  if (frame.width() <= 0 && frame.height() <= 0) return;
  // With a frame that adds 4 to the width and 28 to the height, the inside becomes 481 - 4 = 477
  // by 487 - 28 = 459.
  resize(kOuterWidth - frame.width(), kOuterHeight - frame.height());
  outerSizeFitted_ = true;
}

void TfrmKivra1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Only the first showing fits the size; a later one would undo a size the user has chosen.
  if (shownOnce_) return;
  shownOnce_ = true;
  btnEND->setFocus();  // the first control in tab order
  FitOuterSize();
  // A window manager reports the frame a moment after mapping.
  QTimer::singleShot(300, this, [this] {
    if (!outerSizeFitted_) FitOuterSize();
  });
}

void TfrmKivra1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FormResize();
}

// Keeps the list filling the window below the controls, with 5 pixels free on the right: an inside
// of 477 by 459 gives a list of 472 by 371.
void TfrmKivra1::FormResize() {
  // Narrower than 5 pixels or lower than the list's top: the list shrinks
  // to nothing rather than take a negative size.
  ListBox1->setGeometry(0, kListTop, std::max(0, width() - 5),
                        std::max(0, height() - kListTop));
}

void TfrmKivra1::keyPressEvent(QKeyEvent* event) {
  // btnStart is the default button: Enter starts, unless another push
  // button has the focus, which Enter then presses.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    auto* focused = qobject_cast<QPushButton*>(focusWidget());
    QPushButton* target = focused != nullptr ? focused : btnStart;
    // Enter on a disabled button runs nothing, yet the key counts as handled and is not passed on.
    // This is the case while a wait has the Start disabled.
    if (target->isEnabled()) target->click();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

// Works through the check box, not the desktop: each setChecked that changes it runs
// CheckBox1Click, which sets or drops the state. A window that was not topmost is left alone
// before and after show.
void TfrmKivra1::SuspendTopmost(const std::function<void()>& show) {
  WasTopmost = CheckBox1->isChecked();
  if (WasTopmost) CheckBox1->setChecked(false);  // the handler runs
  show();
  if (WasTopmost) CheckBox1->setChecked(true);
}

void TfrmKivra1::CheckBox1Click() {
  if (CheckBox1->isChecked()) {
    raise();
    services_.desktop->SetAlwaysOnTop(winId(), true);
  } else {
    // Dropped before the raise, the reverse of the order above, so that the raise already acts on
    // an ordinary window.
    services_.desktop->SetAlwaysOnTop(winId(), false);
    raise();
  }
}

// Does not go through RunHandler, so busy_ cannot hold it back while another command is under way.
void TfrmKivra1::btnEndClick() {
  QCoreApplication::quit();
  close();
}

void TfrmKivra1::btnHelpClick() {
  RunHandler([this] {
    // Made at the first use and kept as a child of this window. The text is read from the file
    // again at each click, so a changed help file shows without a restart.
    if (helpWindow_ == nullptr) helpWindow_ = new THelpWindow(this);
    if (!helpWindow_->LoadHelpFile(services_.helpFile)) {
      messages_->ShowMessage(MessageWith(Msg::kNoHelpFile, {Utf8ToCp932(services_.helpFile)}),
                             Topmost::Suspend);
      return;
    }
    helpWindow_->show();
    helpWindow_->raise();
  });
}

void TfrmKivra1::btnAboutClick() {
  RunHandler([this] {
    // Each click gets a fresh box. The old one, at first the hidden one from the constructor, is
    // deleted before the pointer is replaced.
    delete aboutBox_;
    aboutBox_ = new TAboutBox(this);
    aboutBox_->exec();
  });
}

// Waits inside a command pump events, so a second click can arrive before the first command has
// ended; busy_ makes that click do nothing. Errors end here as a box. busy_ is cleared only after
// the box has returned, so no other command starts while it is open.
void TfrmKivra1::RunHandler(const std::function<void()>& body) {
  if (busy_) return;  // the command under way finishes first
  busy_ = true;
  try {
    body();
  } catch (const KivraError& e) {
    services_.boxes->ShowError(e.message());
    // The command may have disabled the Start before it threw; without this it would stay
    // disabled.
    SetStartEnabled(true);
  } catch (const std::exception& e) {
    // what() is taken as UTF-8 and converted, as the box expects code page 932; the message of a
    // KivraError is handed over unconverted.
    services_.boxes->ShowError(Utf8ToCp932(e.what()));
    SetStartEnabled(true);
  }
  busy_ = false;
}

void TfrmKivra1::SetStartEnabled(bool enabled) { btnStart->setEnabled(enabled); }

void TfrmKivra1::SetCountCaption(const QString& text) {
  // The label sizes itself to its text, from its place and least size on.
  Label1->setText(text);
  const QFontMetrics metrics(Label1->font());
  // The width never falls below 18, the label's first width. Growing downwards does not move the
  // digits, since the baseline is counted from the label's top.
  Label1->resize(std::max(18, metrics.horizontalAdvance(text) + 1),
                 std::max(11, metrics.height()));
}

SearchBoxState TfrmKivra1::ReadSearchBox() const {
  SearchBoxState box;
  box.text = FromQt(searchBox->currentText());
  for (int i = 0; i < searchBox->count(); ++i) box.items.push_back(FromQt(searchBox->itemText(i)));
  // This is -1 when no item is selected; WriteSearchBox then leaves the selection as it is.
  box.selected = searchBox->currentIndex();
  return box;
}

// Brings the box to the given state without sending its signals. The edit text is set last,
// because adding the first item or selecting one can replace it.
void TfrmKivra1::WriteSearchBox(const SearchBoxState& box) {
  const QString text = ToQt(box.text);
  const QSignalBlocker quiet(searchBox);
  // Adds only the items past those already in the box: with 3 there and 4 given, just the one at
  // index 3. A change to an earlier item would not be shown, so the history may only grow at its
  // end.
  for (size_t i = static_cast<size_t>(searchBox->count()); i < box.items.size(); ++i)
    searchBox->addItem(ToQt(box.items[i]));
  if (box.selected >= 0 && box.selected < searchBox->count())
    searchBox->setCurrentIndex(box.selected);
  if (searchBox->currentText() != text) {
    searchBox->setEditText(text);
    // Shows a long text from its beginning, not its end.
    searchBox->lineEdit()->setCursorPosition(0);
  }
}

void TfrmKivra1::btnLeftClick() { RunHandler([this] { view_->btnLeftClick(); }); }
void TfrmKivra1::btnRightClick() { RunHandler([this] { view_->btnRightClick(); }); }
void TfrmKivra1::btnEdazuClick() { RunHandler([this] { view_->btnEdazuClick(); }); }

void TfrmKivra1::searchClick() {
  RunHandler([this] {
    // The search works on this copy, and its history, selection and text go back to the widget
    // afterwards. If the search throws, the box stays as it was.
    SearchBoxState box = ReadSearchBox();
    SearchOutlineList(*ListBox1, box, SearchDirection::Down, *messages_,
                      [this] { view_->ShowOutlineList(0); });
    WriteSearchBox(box);
  });
}

void TfrmKivra1::searchboxupClick() {
  RunHandler([this] {
    SearchBoxState box = ReadSearchBox();
    SearchOutlineList(*ListBox1, box, SearchDirection::Up, *messages_,
                      [this] { view_->ShowOutlineList(0); });
    WriteSearchBox(box);
  });
}

void TfrmKivra1::btnCopyClick() {
  RunHandler([this] { CopyOutlineList(*ListBox1, *services_.clipboard, *messages_); });
}

void TfrmKivra1::ListBox1Click() {
  const int row = ListBox1->ItemIndex();
  // No row is selected, so there is nothing to jump to.
  if (row < 0) return;
  RunHandler([this, row] { JumpToRow(row); });
}

void TfrmKivra1::btnStartClick() {
  RunHandler([this] {
    // All choices are read from the boxes before the Start begins, so a change made in a box
    // during its waits does not affect it.
    const StartChoice choice{StyleBox1->currentIndex(), ItemBytes(*StyleBox1),
                             ChosenSource(*ComboBox1), JumpTargetNamed(ItemBytes(*ComboBox2))};
    session_->Start(choice, *startScreen_);
  });
}

void TfrmKivra1::JumpToRow(int row) {
  // The target is read at the moment of the jump, not kept from the Start, so choosing another one
  // in ComboBox2 takes effect for the outline already shown.
  session_->Jump(view_->Rows(), row, JumpTargetNamed(ItemBytes(*ComboBox2)));
}

}  // namespace kivra
