// The helper that closes modal boxes for the tests: it must fail a test
// whose box never comes or stays up, and never leave exec() waiting.
#include "tests/support/modal_box.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QDialog>
#include <QMessageBox>
#include <QPushButton>

namespace kivra::testing {
namespace {

// Each test hands WhileModal an action that may block in exec(), a handler for the box it expects
// and, where a failure is wanted, the short time limit. EXPECT_NONFATAL_FAILURE catches the
// failure the helper reports and matches part of its text, so the failing paths can be tested
// without failing the test itself. Variables set inside the lambdas show whether the handler ran
// and whether exec() came back.
constexpr int kShortMs = 300;

TEST(WhileModal, HandsTheBoxOverOnceItIsUp) {
  QString seen;
  const bool handled = WhileModal<QMessageBox>(
      [] {
        QMessageBox box(QMessageBox::NoIcon, "Kivra", "text", QMessageBox::Ok);
        box.exec();
      },
      [&](QMessageBox& box) {
        seen = box.text();
        box.button(QMessageBox::Ok)->click();
      });
  EXPECT_TRUE(handled);
  EXPECT_EQ(seen, QStringLiteral("text"));
}

TEST(WhileModal, NoBoxFailsTheTest) {
  bool called = false;
  EXPECT_NONFATAL_FAILURE(
      WhileModal<QMessageBox>([] {}, [&](QMessageBox&) { called = true; }, kShortMs),
      "no modal QMessageBox came up");
  EXPECT_FALSE(called);
}

TEST(WhileModal, ABoxLeftOpenIsClosedAndFailsTheTest) {
  // No button of the box has the value -1, so any other value afterwards proves that exec()
  // returned.
  int result = -1;
  EXPECT_NONFATAL_FAILURE(WhileModal<QMessageBox>(
                              [&] {
                                QMessageBox box(QMessageBox::NoIcon, "Kivra", "text",
                                                QMessageBox::Ok);
                                result = box.exec();
                              },
                              [](QMessageBox&) {}, kShortMs),
                          "was still up");
  EXPECT_NE(result, -1) << "exec() returned";
}

TEST(WhileModal, ABoxOfAnotherKindIsClosedAndFailsTheTest) {
  bool returned = false;
  EXPECT_NONFATAL_FAILURE(WhileModal<QMessageBox>(
                              [&] {
                                // A plain QDialog is not a QMessageBox, so the handler cannot take
                                // it; exec() returns only if the helper closes the dialog itself.
                                QDialog dialog;
                                dialog.exec();
                                returned = true;
                              },
                              [](QMessageBox&) {}, kShortMs),
                          "no modal QMessageBox came up");
  EXPECT_TRUE(returned);
}

}  // namespace
}  // namespace kivra::testing
