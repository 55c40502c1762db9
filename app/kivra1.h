// The main window frmKivra1: the selectors, the Start command, the outline
// list with its level buttons, search and copy, and the small buttons.
// Whatever reaches outside the window (message boxes, beeps, the clipboard,
// waits, the desktop, the file dialog) comes in through KivraServices, so the
// window can be driven by tests with fakes.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/message_sink.h"
#include "outline/outline_model.h"
#include "platform/ports.h"
#include "session/kivra_session.h"
#include "view/search_box_state.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace kivra {

class IDesktop;
class KivraListBox;
class OutlineView;
class TAboutBox;
class THelpWindow;

struct KivraServices {
  IMessageSink* boxes = nullptr;  // default: message boxes titled "Kivra"
  IClipboard* clipboard = nullptr;  // default: the Qt clipboard
  IWaiter* waiter = nullptr;        // default: waits on Qt's event loop
  IDesktop* desktop = nullptr;      // null: a desktop without windows
  ICaretReader* carets = nullptr;   // null: no target's caret is seen
  // The file-open dialog; returns the chosen path (UTF-8) or empty.
  std::function<std::string()> chooseFile;
  std::string programDir;  // default: the executable's directory
  std::string helpFile;    // default: HelpFilePath()
  // Where the user's files are looked for and kept; default: this process's
  // environment.
  std::optional<UserEnvironment> environment;
};

class TfrmKivra1 : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmKivra1(KivraServices services = {}, QWidget* parent = nullptr);
  ~TfrmKivra1() override;

  // False when the system file or its styles were missing: the message has
  // been shown and the program must end.
  bool Created() const { return created_; }

  // Event handlers.
  void btnStartClick();
  void btnEndClick();
  void btnHelpClick();
  void btnAboutClick();
  void btnLeftClick();
  void btnRightClick();
  void btnEdazuClick();
  void searchClick();
  void searchboxupClick();
  void btnCopyClick();
  void CheckBox1Click();
  void ListBox1Click();
  void FormResize();

  // Shows `show` with the window out of the topmost band when it is in it.
  void SuspendTopmost(const std::function<void()>& show);

  KivraSession& Session() { return *session_; }
  OutlineModel& Model() { return session_->Model(); }
  OutlineView& View() { return *view_; }
  IUserMessages& Messages();
  TAboutBox* AboutBox() const { return aboutBox_; }
  THelpWindow* HelpWindow() const { return helpWindow_; }
  const std::string& SystemFilePath() const { return session_->SystemFilePath(); }
  int32_t WaitTime() const { return session_->WaitTime(); }
  bool WasTopmost = false;

  // The controls, named as in the form.
  QPushButton* btnEND;
  QPushButton* btnStart;
  QPushButton* btnLeft;
  QPushButton* btnRight;
  KivraListBox* ListBox1;
  QPushButton* btnEdazu;
  QPushButton* btnCopy;
  QPushButton* btnHelp;
  QPushButton* btnAbout;
  QComboBox* ComboBox1;
  QComboBox* ComboBox2;
  QCheckBox* CheckBox1;
  QComboBox* StyleBox1;
  QPushButton* search;
  QComboBox* searchBox;
  QPushButton* searchboxup;
  QLabel* lblLevel;
  QLabel* Label1;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  class WindowMessages;
  class ViewControls;
  class StartScreen;

  void setupWindow();
  void setupControls();
  void setupTabOrder();
  void connectHandlers();
  bool FormCreate();
  void FitOuterSize();

  // Runs a handler: one at a time, and a platform error abandons it with an
  // error box (btnStart enabled again).
  void RunHandler(const std::function<void()>& body);
  void SetStartEnabled(bool enabled);
  void SetCountCaption(const QString& text);
  SearchBoxState ReadSearchBox() const;
  void WriteSearchBox(const SearchBoxState& box);
  void JumpToRow(int row);

  KivraServices services_;
  std::unique_ptr<IMessageSink> ownBoxes_;
  std::unique_ptr<IClipboard> ownClipboard_;
  std::unique_ptr<IWaiter> ownWaiter_;
  std::unique_ptr<IDesktop> ownDesktop_;
  std::unique_ptr<WindowMessages> messages_;
  std::unique_ptr<ViewControls> viewControls_;
  std::unique_ptr<KivraSession> session_;
  std::unique_ptr<OutlineView> view_;
  std::unique_ptr<StartScreen> startScreen_;
  bool created_ = false;
  bool busy_ = false;
  bool outerSizeFitted_ = false;
  bool shownOnce_ = false;
  TAboutBox* aboutBox_ = nullptr;
  THelpWindow* helpWindow_ = nullptr;
};

}  // namespace kivra
