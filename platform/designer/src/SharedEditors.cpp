// The file-name dialog shared by the sides' file-name editors.
#include "officecomp/designer/SharedEditors.h"

#include "officecomp/designer/Designer.h"
#include "officecomp/framework/Application.h"

namespace officecomp {

namespace {

std::size_t NameStart(const std::string& Path) {
  std::size_t At = Path.find_last_of("/\\");
  if (At == std::string::npos && Path.size() >= 2 && Path[1] == ':') At = 1;
  return At == std::string::npos ? 0 : At + 1;
}

} // namespace

std::string ExtractFilePath(const std::string& FileName) {
  return FileName.substr(0, NameStart(FileName));
}

std::string ExtractFileName(const std::string& FileName) {
  return FileName.substr(NameStart(FileName));
}

void EditFileName(TPropertyEditor& Editor, const std::string& Filter) {
  TOpenDialog Dialog; // goes in every case, also when setting the value raises
  const std::string Current = Editor.GetStrValue();
  Dialog.SetFileName(ExtractFileName(Current));
  Dialog.SetInitialDir(ExtractFilePath(Current));
  Dialog.SetFilter(Filter);
  Dialog.SetFilterIndex(1);
  Dialog.SetOptions(Dialog.GetOptions() + TOpenOptions{ofPathMustExist, ofFileMustExist});
  // While the dialog is up the host's handlers run and may destroy the edited components.
  TComponentWatch Watch;
  for (int i = 0; i < Editor.PropCount(); ++i)
    Watch.Watch(Editor.GetComponent(i));
  if (!Dialog.Execute()) return;
  for (int i = 0; i < Editor.PropCount(); ++i)
    if (!Watch.Alive(Editor.GetComponent(i))) return; // gone: nothing left to set
  Editor.SetValue(Dialog.GetFileName());
}

} // namespace officecomp
