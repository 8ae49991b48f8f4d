// Component streaming: TWriter turns a root component and the components it owns into a form-file
// tree, TReader builds components from one; the Component... functions wrap both around the text and
// binary formats. Properties go in published order after the Name (the object header) and are left
// out when not stored, equal to their default, a nil reference or a handler that is not in the root's
// method table; DefineProperties entries follow them. csWriting is set on a component while it is
// written; csReading and csLoading while it is read; Loaded runs on every component read, in creation
// order, after all properties and references of the form are in place.
//
// Reader errors: an unknown class raises EClassNotFound, an unknown property, a value of the wrong kind,
// an unknown handler or an unresolved reference raise EReadError, a malformed file EParserError; the
// messages end with " (line N)" when the file has lines. A failed read destroys every component it
// created (and the root, when it created that too); properties already set on a given root stay set.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "officecomp/automation/OleVariant.h"
#include "officecomp/automation/WideString.h"
#include "officecomp/framework/Component.h"
#include "officecomp/framework/FormFile.h"
#include "officecomp/framework/TypeInfo.h"

namespace officecomp {

// What DefineProperties sees. On writing, each entry whose HasData is true is written by WriteData; on
// reading, the entry of the current form-file property's name (case-insensitive) is read by ReadData.
class TFiler {
public:
  using TReaderProc = std::function<void(TReader& Reader)>;
  using TWriterProc = std::function<void(TWriter& Writer)>;

  virtual ~TFiler() = default;
  virtual void DefineProperty(std::string_view Name, const TReaderProc& ReadData,
                              const TWriterProc& WriteData, bool HasData) = 0;
  // The root being read or written (the owner of the components' method table and the base of
  // component references).
  TComponent* GetRoot() const noexcept { return FRoot; }

protected:
  explicit TFiler(TComponent* Root) noexcept : FRoot(Root) {}
  TComponent* FRoot;
};

// Writes one value per WriteData call (and per published property, internally).
class TWriter : public TFiler {
public:
  explicit TWriter(TComponent* Root) noexcept : TFiler(Root) {}

  // The tree of Root: its properties and, as children, the components it owns (each with its own
  // components, recursively). Raises EWriteError for a reference to an unnamed component or to a
  // component of no root.
  TFormObject WriteRoot();

  void DefineProperty(std::string_view Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                      bool HasData) override;

  void WriteInteger(std::int64_t Value);
  void WriteBoolean(bool Value);
  void WriteFloat(double Value);           // the 80-bit float of form files
  void WriteString(std::string_view Utf8); // ASCII as an 8-bit string, anything else as UTF-16
  void WriteWideString(std::u16string_view Value);
  void WriteIdent(std::string Ident);
  void WriteVariant(const OleVariant& Value); // Empty as nil, Null as Null; raises EWriteError for others
  void WriteValue(TFormValue Value);

private:
  TFormObject WriteObject(TComponent* C);
  void WriteProperty(TComponent* C, const TPropInfo& P, TFormObject& Obj);
  std::string ReferenceName(TComponent* C) const;

  TFormObject* FObject = nullptr;             // the object whose DefineProperties entries are written
  std::vector<TFormValue>* FValues = nullptr; // where the current entry's value goes
};

// Reads one value per ReadData call.
class TReader : public TFiler {
public:
  // Root: the component to read into; null to create it from the registered class of the file's top
  // object.
  explicit TReader(TComponent* Root) noexcept : TFiler(Root) {}

  TComponent* ReadRoot(const TFormObject& Tree);

  void DefineProperty(std::string_view Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                      bool HasData) override;

  // The value of the entry being read, raising EReadError when it is not of the kind asked for.
  std::int64_t ReadInteger();
  bool ReadBoolean();
  double ReadFloat();
  std::string ReadString();    // any string kind, as UTF-8
  WideString ReadWideString(); // any string kind
  std::string ReadIdent();
  OleVariant ReadVariant();
  const TFormValue& ReadValue();

  // " (line N)" for the entry being read, empty when the file has no lines.
  std::string LineSuffix() const;
  [[noreturn]] void Error(const std::string& Message) const;

private:
  struct TFixup {
    TComponent* Component;
    const TPropInfo* Prop;
    std::string Name;
    int Line;
  };
  TComponent* CreateComponent(const std::string& ClassName, TComponent* Owner);
  void ReadObject(TComponent* C, const TFormObject& Obj);
  void ReadProperty(TComponent* C, const TFormProperty& P);
  TPropValue ConvertValue(const TPropInfo& P, const TFormValue& V);
  OleVariant VariantOf(const TFormValue& V);
  void ResolveFixups();
  [[noreturn]] void ReferenceError(const std::string& Message) const;
  TComponent* FindReference(std::string_view Name) const;

  TComponent* FComponent = nullptr;         // the component being read
  const TFormProperty* FProperty = nullptr; // the entry being read
  const TPropInfo* FFixupProp = nullptr;    // the reference being resolved
  int FLine = 0;
  bool FEntryDone = false;
  bool FValueTaken = false;
  std::vector<TComponent*> FLoaded;  // every component read, in creation order
  std::vector<TComponent*> FCreated; // the ones this reader created
  std::vector<TFixup> FFixups;
};

// Roots that references of the form "Other.Name" may point into (looked up by their Name). A root
// leaves the list when it is destroyed.
void AddGlobalRoot(TComponent* Root);
void RemoveGlobalRoot(TComponent* Root) noexcept;
TComponent* FindGlobalComponent(std::string_view Name) noexcept;

TFormObject WriteComponent(TComponent* Root);
// Reads Tree into Root (or into a new component of the registered class when Root is null) and returns
// the component read.
TComponent* ReadComponent(const TFormObject& Tree, TComponent* Root);

std::string ComponentToText(TComponent* Root);
std::vector<std::uint8_t> ComponentToBinary(TComponent* Root);
TComponent* ReadComponentFromText(std::string_view Text, TComponent* Root);
TComponent* ReadComponentFromBinary(std::span<const std::uint8_t> Data, TComponent* Root);

} // namespace officecomp
