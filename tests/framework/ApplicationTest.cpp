// The application's exception hook and the modal dialog services.
#include <gtest/gtest.h>
#include <memory>

#include "officecomp/framework/Application.h"
#include "officecomp/framework/Exceptions.h"

namespace officecomp {
namespace {

TEST(ApplicationTest, ExceptionsGoToTheInstalledHandlerAndAbortIsIgnored) {
  std::vector<std::string> seen;
  {
    // Holds the handler in place until the end of this block. The lambda writes to seen by
    // reference, so seen is declared outside and outlives it.
    TExceptionHandlerScope scope([&](const std::exception& e) { seen.emplace_back(e.what()); });
    Application().HandleException(EComponentError("first"));
    Application().HandleException(EAbort());
    Application().HandleException(std::runtime_error("second"));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "second"}));
  EXPECT_FALSE(Application().GetOnException()); // restored

  // Without a handler the message goes to stderr; an abort stays silent.
  ::testing::internal::CaptureStderr();
  Application().HandleException(EReadError("Boom"));
  Application().HandleException(EAbort());
  // Equality covers both calls: an abort that printed something would add to the text.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Boom\n");
}

TEST(ApplicationTest, AHandlerMayReplaceItselfWhileItRuns) {
  // The handler uninstalls itself and then still uses what it captured.
  std::vector<std::string> seen;
  // The lambda copies this pointer, so the handler owns a share of the string.
  auto prefix = std::make_shared<std::string>("seen: ");
  Application().SetOnException([&seen, prefix](const std::exception& e) {
    // Replaces the very function object that is running. The next line still reads the captures,
    // so HandleException must keep them alive until the call returns.
    Application().SetOnException(nullptr);
    seen.push_back(*prefix + e.what());
  });
  Application().HandleException(EComponentError("once"));
  EXPECT_EQ(seen, (std::vector<std::string>{"seen: once"}));
  // No scope restores the hook in this test: the handler has removed itself.
  EXPECT_FALSE(Application().GetOnException());
}

// Plays both services: a test sets Answer, Confirm and ChosenFile beforehand, while Asked and the
// Seen fields record what was passed in.
struct ScriptedDialogs : IDialogService, IOpenDialogService {
  TModalResult Answer = mrYes;
  std::vector<std::string> Asked;
  bool Confirm = true;
  std::string ChosenFile;
  std::string SeenDir;
  std::string SeenFilter;
  TOpenOptions SeenOptions;

  TModalResult MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                          std::int32_t HelpCtx) override {
    Asked.push_back(Msg + "|" + std::to_string(DlgType) + "|" + std::to_string(Buttons.Bits()) + "|" +
                    std::to_string(HelpCtx));
    return Answer;
  }
  bool Execute(TOpenDialog& Dialog) override {
    SeenDir = Dialog.GetInitialDir();
    SeenFilter = Dialog.GetFilter();
    SeenOptions = Dialog.GetOptions();
    // A cancelled dialog leaves the file name as it was.
    if (Confirm) Dialog.SetFileName(ChosenFile);
    return Confirm;
  }
};

TEST(ApplicationTest, WithoutServicesNoDialogBlocks) {
  // The default answers below hold only with no service installed, so one left over from elsewhere
  // stops the test here.
  ASSERT_EQ(GetDialogService(), nullptr);
  // The default is the refusing button: No here, Cancel for the next call, and mrNone when OK is
  // the only button.
  EXPECT_EQ(MessageDlg("Delete from X?", mtConfirmation, {mbYes, mbNo}, 0), mrNo);
  EXPECT_EQ(MessageDlg("Sure?", mtWarning, {mbOK, mbCancel}, 0), mrCancel);
  EXPECT_EQ(MessageDlg("Done", mtInformation, {mbOK}, 0), mrNone);
  TOpenDialog dialog;
  dialog.SetFileName("keep.xls");
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.GetFileName(), "keep.xls");
}

TEST(ApplicationTest, InstalledServicesAnswerAndAreRestored) {
  ScriptedDialogs dialogs;
  {
    // One object serves both interfaces. It is declared before the scope, so it is still alive
    // when the scope ends.
    TDialogServiceScope scope(&dialogs, &dialogs);
    EXPECT_EQ(MessageDlg("Append to Book1?", mtConfirmation, {mbYes, mbNo}, 0), mrYes);
    // The two buttons take the two lowest bits, 1 + 2 = 3; the 3 before them is mtConfirmation.
    EXPECT_EQ(dialogs.Asked, (std::vector<std::string>{"Append to Book1?|3|3|0"}));

    TOpenDialog dialog;
    EXPECT_EQ(dialog.GetOptions(), (TOpenOptions{ofHideReadOnly, ofEnableSizing}));
    EXPECT_EQ(dialog.GetFilterIndex(), 1);
    dialog.SetInitialDir("/data/");
    dialog.SetFilter("Excel files (*.xls)|*.xls");
    // Adds to the defaults, so ofHideReadOnly and ofEnableSizing stay set.
    dialog.SetOptions(dialog.GetOptions() + TOpenOptions{ofPathMustExist, ofFileMustExist});
    dialogs.ChosenFile = "/data/Book1.xls";
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.GetFileName(), "/data/Book1.xls");
    EXPECT_EQ(dialogs.SeenDir, "/data/");
    EXPECT_EQ(dialogs.SeenFilter, "Excel files (*.xls)|*.xls");
    EXPECT_TRUE(dialogs.SeenOptions.Contains(ofFileMustExist));

    dialogs.Confirm = false;
    dialog.SetFileName("old.xls");
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.GetFileName(), "old.xls");
  }
  EXPECT_EQ(GetDialogService(), nullptr);
  EXPECT_EQ(GetOpenDialogService(), nullptr);
}

} // namespace
} // namespace officecomp
