// The file-name dialog and the path helpers both sides' editors use.
#include "officecomp/design/SharedEditors.h"

#include "officecomp/framework/Application.h"

namespace officecomp::design {

namespace {

std::size_t NameStart(const std::string& Path) {
  std::size_t At = Path.find_last_of("/\\");
  if (At == std::string::npos && Path.size() >= 2 && Path[1] == ':') At = 1;
  return At == std::string::npos ? 0 : At + 1;
}

} // namespace

std::string ExtractFilePath(const std::string& Path) {
  return Path.substr(0, NameStart(Path));
}

std::string ExtractFileName(const std::string& Path) {
  return Path.substr(NameStart(Path));
}

void EditFileName(TPropertyEditor& Editor, std::string_view Filter) {
  TOpenDialog Dialog;
  const std::string Current = Editor.GetStrValue();
  Dialog.SetFileName(ExtractFileName(Current));
  Dialog.SetInitialDir(ExtractFilePath(Current));
  Dialog.SetFilter(std::string(Filter));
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

} // namespace officecomp::design
