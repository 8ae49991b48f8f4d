// A user's program against the installed package: a component tree written to a form file and read
// back, and an identifier of the bindings. Exits 0 when both work.
#include "officecomp/bindings/ExcelIds.h"
#include "officecomp/framework/Component.h"
#include "officecomp/framework/Filer.h"
#include "officecomp/framework/TypeInfo.h"

#include <cstdio>

int main() {
  using namespace officecomp;
  if (!IsEqualGUID(Excel::LIBID_Excel, MakeGUID("{00020813-0000-0000-C000-000000000046}"))) return 1;
  RegisterClass(TComponent::ClassInfo());
  TComponent root(nullptr);
  root.SetName("Root");
  auto* child = new TComponent(&root);
  child->SetName("Child");
  child->SetTag(7);
  const std::string text = ComponentToText(&root);
  TComponent copy(nullptr);
  ReadComponentFromText(text, &copy);
  std::printf("%s", text.c_str());
  return copy.ComponentCount() == 1 && copy.Components(0)->GetTag() == 7 ? 0 : 1;
}
