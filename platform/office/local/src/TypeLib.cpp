// The double's type library: every interface its objects, events and control cross processes by, as
// a dispatch interface deriving IDispatch with no members of its own, which is all the automation
// marshaller needs to carry their calls as IDispatch calls.
#include <windows.h>

#include <oleauto.h>

#include "officecomp/automation/ErrorInfo.h"
#include "officecomp/base/SysUtils.h"
#include "officecomp/office/local/LocalServer.h"

namespace officecomp::office::local {

namespace {

template <class I> struct Ref {
  I* P = nullptr;
  ~Ref() {
    if (P) P->Release();
  }
  I** Out() { return &P; }
  I* operator->() const { return P; }
};

void Check(HRESULT hr, const std::u16string& path, const char* what) {
  if (FAILED(hr))
    throw ELocalServerError("cannot write the type library " + WideToString(path) + " (" + what +
                            "): " + OleErrorMessage(hr));
}

} // namespace

void WriteTypeLibrary(DoubleKind kind, const std::u16string& path) {
  const std::wstring file(path.begin(), path.end());
  Ref<ITypeLib> stdole;
  Check(::LoadRegTypeLib(IID_StdOle, 2, 0, 0, stdole.Out()), path, "stdole2");
  Ref<ITypeInfo> dispatch;
  Check(stdole->GetTypeInfoOfGuid(IID_IDispatch, dispatch.Out()), path, "IDispatch");

  Ref<ICreateTypeLib2> lib;
  Check(::CreateTypeLib2(SYS_WIN64, file.c_str(), lib.Out()), path, "CreateTypeLib2");
  Check(lib->SetGuid(TypeLibraryId(kind)), path, "SetGuid");
  const std::wstring name = kind == DoubleKind::Excel ? L"OfficecompExcelDouble" : L"OfficecompWordDouble";
  Check(lib->SetName(const_cast<LPOLESTR>(name.c_str())), path, "SetName");
  Check(lib->SetVersion(1, 0), path, "SetVersion");
  Check(lib->SetLcid(0), path, "SetLcid");
  for (const auto& [iid, interfaceName] : MarshalledInterfaces(kind)) {
    const std::wstring n(interfaceName.begin(), interfaceName.end());
    Ref<ICreateTypeInfo> info;
    Check(lib->CreateTypeInfo(const_cast<LPOLESTR>(n.c_str()), TKIND_DISPATCH, info.Out()), path,
          "CreateTypeInfo");
    Check(info->SetGuid(iid), path, "SetGuid");
    HREFTYPE base = 0;
    Check(info->AddRefTypeInfo(dispatch.P, &base), path, "AddRefTypeInfo");
    Check(info->AddImplType(0, base), path, "AddImplType");
    Check(info->LayOut(), path, "LayOut");
  }
  Check(lib->SaveAllChanges(), path, "SaveAllChanges");
}

} // namespace officecomp::office::local
