// The Word library's default interfaces of its creatable classes, each identified by its interface
// identifier, so that every Word creator returns its own type. Members are added as components use them.
#pragma once

#include "officecomp/automation/Com.h"
#include "officecomp/bindings/WordIds.h"

namespace officecomp::Word {

struct _Application : IDispatch {
  static constexpr const GUID& uuid = IID__Application;

protected:
  ~_Application() = default;
};

struct _Document : IDispatch {
  static constexpr const GUID& uuid = IID__Document;

protected:
  ~_Document() = default;
};

struct _Global : IDispatch {
  static constexpr const GUID& uuid = IID__Global;

protected:
  ~_Global() = default;
};

struct _Font : IDispatch {
  static constexpr const GUID& uuid = IID__Font;

protected:
  ~_Font() = default;
};

struct _ParagraphFormat : IDispatch {
  static constexpr const GUID& uuid = IID__ParagraphFormat;

protected:
  ~_ParagraphFormat() = default;
};

struct _OLEControl : IDispatch {
  static constexpr const GUID& uuid = IID__OLEControl;

protected:
  ~_OLEControl() = default;
};

struct _LetterContent : IDispatch {
  static constexpr const GUID& uuid = IID__LetterContent;

protected:
  ~_LetterContent() = default;
};

} // namespace officecomp::Word
