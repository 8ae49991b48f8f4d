// A first component: the host's form owns an Excel application component, configures it while Excel is
// not running, handles SheetChange, switches Excel on and off and writes the form file. The Excel
// double plays Excel and the user here; without the lines that name it, the program drives the
// machine's own Excel.
#include "officecomp/automation/ComInit.h"
#include "officecomp/excel/ExcelApplication.h"
#include "officecomp/framework/Filer.h"
#include "officecomp/framework/TypeInfo.h"
#include "officecomp/office/excel/ExcelDouble.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

using namespace officecomp;

class TMainForm : public TComponent { // the host's form owns the components
public:
  explicit TMainForm(TComponent* AOwner) : TComponent(AOwner) {
    RegisterMethod("ExcelSheetChange", MethodOf<&TMainForm::ExcelSheetChange>(this)); // streamable by name
  }
  static const TClassInfo& ClassInfo() {
    static const TClassInfo Info{"TMainForm", &TComponent::ClassInfo(), &CreateComponentOf<TMainForm>, {}};
    return Info;
  }
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }

  void ExcelSheetChange(IDispatch* Sh, Excel::ExcelRange* Target, HRESULT& /*ReturnValue*/) {
    std::printf("changed: %s!%s\n", DispGetByName(Sh, u"Name").ToString().c_str(),
                DispGetByName(Target, u"Address").ToString().c_str());
  }
};

int main() try {
  TComInitializer Com;                                // the host's COM apartment, on Windows
  auto Double = office::excel::RegisterExcelDouble(); // the Excel double answers for Excel

  auto Form = std::make_unique<TMainForm>(nullptr);
  Form->SetName("MainForm");
  auto* App = new excel::TExcelApplication(Form.get()); // owned by the form
  App->SetName("ExcelApp");
  App->SetCaption(u"Quarterly report"); // held while Excel is not running
  App->SetDisplayAlerts(WordFalse);
  App->SetSheetChange(MethodOf<&TMainForm::ExcelSheetChange>(Form.get()));
  App->SetActive(true); // starts Excel and writes what differs

  auto User = office::excel::ExcelDouble::LastServer(); // the double acts as the user: types 42 into A1
  User->EditCell(User->NewWorkbook(), "Sheet1", "A1", OleVariant(42));

  App->SetQuitOnClose(true);
  App->SetActive(false);                          // quits Excel, disconnects, releases
  std::string Text = ComponentToText(Form.get()); // the form file: held values and handler names
  std::fputs(Text.c_str(), stdout);
  return 0;
} catch (const std::exception& E) {
  std::fprintf(stderr, "error: %s\n", E.what()); // EExcelError, EOleException, EOleSysError
  return 1;
}
