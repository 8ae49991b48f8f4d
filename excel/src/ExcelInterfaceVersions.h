// The version from which each member of the Excel interfaces exists, read from the interface rows:
// versions::Excel::_Application::Visible is 8, ...::AutoPercentEntry 9. The row expansions check the
// Excel components' property rows against it (a row gated by its family for version 9 must name a
// member that exists from 9 on, an ungated row one that exists in every Excel).
#pragma once

#include "officecomp/bindings/ExcelRows.h"

#define OC_XL_INTERFACE(Ns, Name, Base, Iid)                                                                 \
  namespace officecomp::excel::versions::Ns {                                                                \
  struct Name {
#define OC_XL_DISPINTERFACE(Ns, Name, Iid) OC_XL_INTERFACE(Ns, Name, IDispatch, Iid)
#define OC_XL_END(Name)                                                                                      \
  }                                                                                                          \
  ;                                                                                                          \
  }
#define OC_XL_PROP(I, Name, Type, Access, DispId, Locale, MinVer, Default, ...)                              \
  static constexpr int Name = MinVer;
#define OC_XL_METHOD(I, Name, Result, DispId, Locale, MinVer, ...) static constexpr int Name = MinVer;
#define OC_XL_DISP_PROP(I, Name, Type, Access, DispId, Locale, MinVer, Default, ...)                         \
  static constexpr int Name = MinVer;
#define OC_XL_DISP_METHOD(I, Name, Result, DispId, Locale, MinVer, ...) static constexpr int Name = MinVer;
#include "officecomp/bindings/ExcelAll.def"
