// The version from which each member of the Word interfaces exists, read from the interface rows:
// versions::Word::_Application::Visible is 8, ...::CheckLanguage 9. The row expansions check the Word
// components' property rows against it.
#pragma once

#include "officecomp/bindings/WordInterfaces.h"

#define OC_WD_INTERFACE(Name, Iid)                                                                           \
  namespace officecomp::word::versions::Word {                                                               \
  struct Name {
#define OC_WD_DISPINTERFACE(Name, Iid) OC_WD_INTERFACE(Name, Iid)
#define OC_WD_END(Name)                                                                                      \
  }                                                                                                          \
  ;                                                                                                          \
  }
#define OC_WD_PROP(I, Name, Type, Access, MinVer, Default, ...) static constexpr int Name = MinVer;
#define OC_WD_METHOD(I, Name, Result, MinVer, ...) static constexpr int Name = MinVer;
#include "officecomp/bindings/WordAll.def"
