// Component streaming: the writer and reader between components (through their published-property
// metadata and DefineProperties) and the class-independent form-file tree, and the text and binary
// wrappers around them.
#include "officecomp/framework/Filer.h"

#include <algorithm>
#include <limits>

namespace officecomp {

namespace {

// Converts between live components and TFormObject trees. TWriter walks depth first: each
// component gives its stored, non-default properties, then its DefineProperties entries, then its
// children. TReader creates and fills components in tree order but queues references between them,
// resolves the queue once the whole tree exists, and calls Loaded last. Both pass themselves to
// DefineProperties, so one override serves both directions; the current object, property and value
// sit in member fields while it runs. References are looked up from the root first, then in a
// process-wide list of global roots.
bool IsAscii(std::string_view s) noexcept {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}
bool IsAscii(std::u16string_view s) noexcept {
  return std::all_of(s.begin(), s.end(), [](char16_t c) { return c < 0x80; });
}

// The framework writes 7-bit text as an 8-bit string and anything else as UTF-16.
TFormValue StringValue(std::u16string_view s) {
  // An empty string counts as ASCII, so it becomes an 8-bit string. Narrowing to char loses
  // nothing here because each unit is below 0x80.
  if (IsAscii(s)) return TFormValue::MakeString(std::string(s.begin(), s.end()));
  return TFormValue::MakeWString(std::u16string(s));
}
TFormValue StringValue(std::string_view utf8) {
  if (IsAscii(utf8)) return TFormValue::MakeString(std::string(utf8));
  return TFormValue::MakeWString(Utf8ToUtf16(utf8));
}

TFormValue VariantValue(const OleVariant& value) {
  const OleVariant v = value.Deref();
  if (v.IsArray()) throw EWriteError("Cannot write a variant of type " + VarTypeAsText(v.VType()));
  switch (v.BaseType()) {
  case VT_EMPTY: return TFormValue::MakeNil();
  case VT_NULL: return TFormValue::MakeNull();
  // The integer width is not kept: all of these become one Integer kind, and VariantOf gives back
  // a 32-bit variant when the value fits and a 64-bit one otherwise. VT_UI8 is not in the list, so
  // it ends in the EWriteError below.
  case VT_I1:
  case VT_I2:
  case VT_I4:
  case VT_INT:
  case VT_UI1:
  case VT_UI2:
  case VT_UI4:
  case VT_UINT:
  case VT_I8: return TFormValue::MakeInteger(v.ToInt64());
  case VT_R4: return TFormValue::MakeSingle(v.AsR4());
  case VT_R8: return TFormValue::MakeExtended(static_cast<long double>(v.AsR8()));
  // The raw scaled integer is stored, in units of 1/10000 (1.5 is 15000), so no rounding takes
  // place; VariantOf puts it back the same way.
  case VT_CY: return TFormValue::MakeCurrency(v.AsCurrency().Value);
  case VT_DATE: return TFormValue::MakeDate(v.AsDate());
  case VT_BSTR: return StringValue(std::u16string_view(v.AsBstr()));
  case VT_BOOL: return TFormValue::MakeBoolean(v.AsBool() != 0);
  default: throw EWriteError("Cannot write a variant of type " + VarTypeAsText(v.VType()));
  }
}

// Sets a state flag for the lifetime of the guard.
class TStateGuard {
public:
  // The setter is a plain function pointer, so only a lambda without captures can be passed. The
  // component must outlive the guard.
  TStateGuard(TComponent* c, void (*set)(TComponent*, bool)) : FComponent(c), FSet(set) {
    FSet(FComponent, true);
  }
  // Runs on exceptions too. It clears the flag rather than restoring an earlier value, so a nested
  // guard for the same flag and component would end the state early.
  ~TStateGuard() { FSet(FComponent, false); }
  TStateGuard(const TStateGuard&) = delete;
  TStateGuard& operator=(const TStateGuard&) = delete;

private:
  TComponent* FComponent;
  void (*FSet)(TComponent*, bool);
};

// A function-local static is built on first use, so roots can be registered even while other
// static objects are being initialized. The pointers are not owned.
std::vector<TComponent*>& GlobalRoots() {
  static std::vector<TComponent*> roots;
  return roots;
}

} // namespace

// ---- Global roots ---------------------------------------------------------------------------------

void AddGlobalRoot(TComponent* Root) {
  auto& roots = GlobalRoots();
  // Null and repeated registrations are ignored. New roots go to the end, and FindGlobalComponent
  // returns the first match, so the earlier of two roots with the same name wins.
  if (Root && std::find(roots.begin(), roots.end(), Root) == roots.end()) {
    roots.push_back(Root);
    Root->FGlobalRoot = true;
  }
}

// Does nothing for null or for a root that is not registered. Since the list holds raw pointers, a
// root has to be removed before it is destroyed.
void RemoveGlobalRoot(TComponent* Root) noexcept {
  if (!Root || !Root->FGlobalRoot) return;
  auto& roots = GlobalRoots();
  roots.erase(std::remove(roots.begin(), roots.end(), Root), roots.end());
  Root->FGlobalRoot = false;
}

TComponent* FindGlobalComponent(std::string_view Name) noexcept {
  // Without this test an empty name would match the first unnamed root.
  if (Name.empty()) return nullptr;
  for (TComponent* r : GlobalRoots())
    if (SameText(r->GetName(), Name)) return r;
  return nullptr;
}

// ---- TWriter -------------------------------------------------------------------------------------

TFormObject TWriter::WriteRoot() {
  return WriteObject(FRoot);
}

TFormObject TWriter::WriteObject(TComponent* C) {
  TFormObject obj;
  obj.ClassName = std::string(C->ClassName());
  obj.Name = C->GetName();
  {
    // The guard covers the component's own properties only; it ends before the children are
    // written, and each child sets its own flag.
    TStateGuard writing(C, [](TComponent* c, bool on) { c->SetComponentStateFlag(csWriting, on); });
    for (const TPropInfo* p : C->GetClassInfo().AllProperties())
      WriteProperty(C, *p, obj);
    // DefineProperty adds to the object FObject points to and ignores calls while it is null. The
    // pointer refers to a local, so TReset holds a reference to the member and clears it on
    // exceptions as well.
    FObject = &obj;
    struct TReset {
      TFormObject*& Slot;
      ~TReset() { Slot = nullptr; }
    } reset{FObject};
    C->DefineProperties(*this);
  }
  for (int i = 0; i < C->ComponentCount(); ++i)
    obj.Children.push_back(WriteObject(C->Components(i)));
  return obj;
}

void TWriter::WriteProperty(TComponent* C, const TPropInfo& P, TFormObject& Obj) {
  // Asked before the value is fetched, so the getter does not run for a property that is not
  // stored.
  if (!P.IsStored(*C)) return;
  const TPropValue v = P.GetValue(*C);
  // A skipped default is not reset on reading, so the declared default must equal what a newly
  // created component already holds.
  if (P.IsDefault(v)) return;
  TFormValue out;
  switch (P.Kind) {
  // The tk constants double as the index of the alternative inside TPropValue. Their order must
  // match that variant, and a value holding another alternative makes std::get throw.
  case tkInteger: out = TFormValue::MakeInteger(std::get<tkInteger>(v)); break;
  // Cardinal and TOleEnum values are written as the signed 32-bit integer of the same bits.
  case tkCardinal: out = TFormValue::MakeInteger(static_cast<std::int32_t>(std::get<tkCardinal>(v))); break;
  case tkByte: out = TFormValue::MakeInteger(std::get<tkByte>(v)); break;
  case tkBoolean: out = TFormValue::MakeBoolean(std::get<tkBoolean>(v)); break;
  case tkWordBool: out = TFormValue::MakeBoolean(std::get<tkWordBool>(v) != 0); break;
  case tkDouble: out = TFormValue::MakeExtended(static_cast<long double>(std::get<tkDouble>(v))); break;
  case tkString: out = StringValue(std::string_view(std::get<tkString>(v))); break;
  case tkWideString: out = StringValue(std::u16string_view(std::get<tkWideString>(v))); break;
  case tkVariant: out = VariantValue(std::get<tkVariant>(v)); break;
  case tkComponent: {
    TComponent* ref = std::get<tkComponent>(v);
    // A null reference leaves no entry at all, so reading keeps whatever the property held before.
    if (!ref) return;
    out = TFormValue::MakeIdent(ReferenceName(ref));
    break;
  }
  case tkMethod: {
    // A handler that is not in the root's method table (a lambda wired in code) is not streamable.
    std::string name = FRoot->MethodName(std::get<tkMethod>(v));
    if (name.empty()) return;
    out = TFormValue::MakeIdent(std::move(name));
    break;
  }
  }
  Obj.Properties.push_back(TFormProperty{std::string(P.Name), std::move(out), 0});
}

// Gives the path FindReference can follow: "Edit1" for the root itself or a component it owns,
// "Frame1.Edit1" for one owned by another component named Frame1. Both parts need a name, since an
// empty one could not be looked up.
std::string TWriter::ReferenceName(TComponent* C) const {
  if (C->GetName().empty())
    throw EWriteError("Cannot write a reference to an unnamed component of class " +
                      std::string(C->ClassName()));
  TComponent* owner = C->GetOwner();
  if (C == FRoot || !owner || owner == FRoot) return C->GetName();
  if (owner->GetName().empty())
    throw EWriteError("Cannot write a reference to " + C->GetName() + ": its owner has no name");
  return owner->GetName() + "." + C->GetName();
}

void TWriter::DefineProperty(std::string_view Name, const TReaderProc&, const TWriterProc& WriteData,
                             bool HasData) {
  // The read callback is unused when writing. A call outside WriteObject's DefineProperties step
  // finds FObject null and is ignored.
  if (!HasData || !WriteData || !FObject) return;
  // Values are gathered locally first, so a callback that throws or writes the wrong number leaves
  // no partial entry in the object.
  std::vector<TFormValue> values;
  FValues = &values;
  struct TReset {
    std::vector<TFormValue>*& Slot;
    ~TReset() { Slot = nullptr; }
  } reset{FValues};
  TFormObject* obj = FObject;
  WriteData(*this);
  // An entry holds one value: zero or two calls to the Write methods fail here. Compound data has
  // to be built as a single TFormValue and passed to WriteValue.
  if (values.size() != 1)
    throw EWriteError("Property " + std::string(Name) + " must write exactly one value");
  obj->Properties.push_back(TFormProperty{std::string(Name), std::move(values.front()), 0});
}

void TWriter::WriteValue(TFormValue Value) {
  if (!FValues) throw EWriteError("No property is being written");
  FValues->push_back(std::move(Value));
}
void TWriter::WriteInteger(std::int64_t Value) {
  WriteValue(TFormValue::MakeInteger(Value));
}
void TWriter::WriteBoolean(bool Value) {
  WriteValue(TFormValue::MakeBoolean(Value));
}
void TWriter::WriteFloat(double Value) {
  WriteValue(TFormValue::MakeExtended(static_cast<long double>(Value)));
}
void TWriter::WriteString(std::string_view Utf8) {
  WriteValue(StringValue(Utf8));
}
void TWriter::WriteWideString(std::u16string_view Value) {
  WriteValue(StringValue(Value));
}
void TWriter::WriteIdent(std::string Ident) {
  WriteValue(TFormValue::MakeIdent(std::move(Ident)));
}
void TWriter::WriteVariant(const OleVariant& Value) {
  WriteValue(VariantValue(Value));
}

// ---- TReader -------------------------------------------------------------------------------------

std::string TReader::LineSuffix() const {
  // Trees made by the writer carry no source lines, so a line of 0 drops the suffix.
  return FLine > 0 ? " (line " + std::to_string(FLine) + ")" : std::string();
}

void TReader::Error(const std::string& Message) const {
  std::string where = FComponent ? FComponent->GetName() : std::string();
  if (FProperty) where += (where.empty() ? "" : ".") + FProperty->Name;
  throw EReadError((where.empty() ? std::string() : "Error reading " + where + ": ") + Message +
                   LineSuffix());
}

TComponent* TReader::ReadRoot(const TFormObject& Tree) {
  try {
    FLine = Tree.Line;
    // A root supplied by the caller is used as it is; its class is not compared with the one in
    // the tree. A created root has no owner.
    if (!FRoot) FRoot = CreateComponent(Tree.ClassName, nullptr);
    ReadObject(FRoot, Tree);
    // References can point to components further down the tree, so they wait until every object
    // has been read.
    ResolveFixups();
    FComponent = nullptr;
    FProperty = nullptr;
    FLine = 0;
    // csReading is dropped everywhere before the first Loaded runs, so no Loaded sees another
    // component of this tree still reading. csLoading is left set here.
    for (TComponent* c : FLoaded)
      c->SetComponentStateFlag(csReading, false);
    // ReadObject appends a component before descending, so parents get Loaded before their
    // children.
    for (std::size_t i = 0; i < FLoaded.size(); ++i)
      FLoaded[i]->Loaded();
    // Nothing is deleted on success: a root created here now belongs to the caller.
    return FRoot;
  } catch (...) {
    // Nothing half-built stays: what this reader created goes (owners after their components), and
    // the given root loses its reading states.
    for (TComponent* c : FLoaded) {
      c->SetComponentStateFlag(csReading, false);
      c->SetComponentStateFlag(csLoading, false);
    }
    // A root passed in by the caller is not in FCreated, so it survives, keeping the property
    // values set before the failure.
    for (auto it = FCreated.rbegin(); it != FCreated.rend(); ++it)
      delete *it;
    FCreated.clear();
    FLoaded.clear();
    throw;
  }
}

TComponent* TReader::CreateComponent(const std::string& ClassName, TComponent* Owner) {
  const TClassInfo* info = GetClass(ClassName);
  // Thrown directly rather than through Error, so callers can tell an unknown class from other
  // read failures.
  if (!info) throw EClassNotFound("Class " + ClassName + " not found" + LineSuffix());
  if (!info->Create) Error("Cannot create an instance of abstract class " + ClassName);
  TComponent* c = info->Create(Owner);
  // Recorded at once, so any later failure deletes it.
  FCreated.push_back(c);
  return c;
}

void TReader::ReadObject(TComponent* C, const TFormObject& Obj) {
  // Added before anything can fail, because the cleanup in ReadRoot clears the state flags of the
  // components listed here.
  FLoaded.push_back(C);
  C->SetComponentStateFlag(csLoading, true);
  C->SetComponentStateFlag(csReading, true);
  FComponent = C;
  FProperty = nullptr;
  FLine = Obj.Line;
  // An inherited child found by its name usually carries it already, and then SetName is not
  // called.
  if (C->GetName() != Obj.Name) {
    try {
      C->SetName(Obj.Name);
    } catch (const EComponentError& e) {
      if (C->GetOwner()) FComponent = C->GetOwner(); // the new component has no name yet
      Error(e.Message());
    }
  }
  for (const TFormProperty& p : Obj.Properties)
    ReadProperty(C, p);
  for (const TFormObject& child : Obj.Children) {
    // The recursive call for the previous child left these fields on that child's subtree, so they
    // are set again to keep error messages correct.
    FComponent = C;
    FProperty = nullptr;
    FLine = child.Line;
    TComponent* n = nullptr;
    // An inherited object must already exist in C; the entry only changes its properties and
    // children. Other objects are created with C as owner.
    if (child.Flags & ffInherited) {
      n = C->FindComponent(child.Name);
      if (!n) Error("Ancestor for '" + child.Name + "' not found");
    } else {
      n = CreateComponent(child.ClassName, C);
    }
    ReadObject(n, child);
  }
}

void TReader::ReadProperty(TComponent* C, const TFormProperty& P) {
  FComponent = C;
  // DefineProperty and ReadValue work on this pointer. It is cleared at the end, so a read outside
  // an entry is reported instead of returning an old value.
  FProperty = &P;
  FLine = P.Line;
  const TPropInfo* info = C->GetClassInfo().FindProperty(P.Name);
  // A property without a setter falls through to DefineProperties, which may still claim the name.
  // Only when nothing does is it reported as read-only or missing.
  if (info && info->Set) {
    if (info->Kind == tkComponent && P.Value.Kind == TFormValueKind::Ident) {
      // The line is stored with the fixup because FLine will have moved on by the time it is
      // resolved.
      FFixups.push_back(TFixup{C, info, P.Value.AsBytes(), P.Line});
    } else {
      TPropValue v = ConvertValue(*info, P.Value);
      try {
        // Only EPropertyError gains the component and line here; other exceptions from a setter
        // pass through unchanged.
        info->SetValue(*C, v);
      } catch (const EPropertyError& e) {
        Error(e.Message());
      }
    }
  } else {
    // DefineProperties offers all its names in turn, and the reader's DefineProperty sets this
    // flag when one matches the current entry.
    FEntryDone = false;
    C->DefineProperties(*this);
    if (!FEntryDone)
      Error(info ? "Property " + P.Name + " is read-only" : "Property " + P.Name + " does not exist");
  }
  FProperty = nullptr;
}

TPropValue TReader::ConvertValue(const TPropInfo& P, const TFormValue& V) {
  using K = TFormValueKind;
  // The bounds are 64-bit so that the unsigned 32-bit maximum fits. For a byte 255 passes and 256
  // is an error; nothing is clipped or wrapped.
  auto integer = [&](std::int64_t lo, std::int64_t hi) -> std::int64_t {
    if (V.Kind != K::Integer) Error("Invalid property value");
    std::int64_t i = V.AsInteger();
    if (i < lo || i > hi) Error("Invalid property value");
    return i;
  };
  auto boolean = [&]() -> bool {
    if (V.Kind == K::True) return true;
    if (V.Kind == K::False) return false;
    Error("Invalid property value");
  };
  switch (P.Kind) {
  case tkInteger:
    return TPropValue(std::in_place_index<tkInteger>,
                      static_cast<std::int32_t>(integer(std::numeric_limits<std::int32_t>::min(),
                                                        std::numeric_limits<std::int32_t>::max())));
  // The range joins both forms: -1 and 4294967295 both become the bits 0xFFFFFFFF.
  case tkCardinal:
    // Written as signed 32-bit; other writers write the unsigned value.
    return TPropValue(std::in_place_index<tkCardinal>,
                      static_cast<std::uint32_t>(integer(std::numeric_limits<std::int32_t>::min(),
                                                         std::numeric_limits<std::uint32_t>::max())));
  case tkByte: return TPropValue(std::in_place_index<tkByte>, static_cast<std::uint8_t>(integer(0, 255)));
  case tkBoolean: return TPropValue(std::in_place_index<tkBoolean>, boolean());
  case tkWordBool: return TPropValue(std::in_place_index<tkWordBool>, ToWordBool(boolean()));
  case tkDouble:
    if (V.IsFloat()) return TPropValue(std::in_place_index<tkDouble>, static_cast<double>(V.AsFloat()));
    // Text such as "Width = 2" parses as an Integer, so whole numbers are accepted for a
    // floating-point property.
    if (V.Kind == K::Integer)
      return TPropValue(std::in_place_index<tkDouble>, static_cast<double>(V.AsInteger()));
    Error("Invalid property value");
  case tkString:
    if (!V.IsString()) Error("Invalid property value");
    return TPropValue(std::in_place_index<tkString>, V.AsUtf8());
  case tkWideString:
    if (!V.IsString()) Error("Invalid property value");
    return TPropValue(std::in_place_index<tkWideString>, V.AsUtf16());
  case tkVariant: return TPropValue(std::in_place_index<tkVariant>, VariantOf(V));
  case tkComponent:
    // ReadProperty has already queued identifiers as fixups, so only nil is valid here.
    if (V.Kind != K::Nil) Error("Invalid property value");
    return TPropValue(static_cast<TComponent*>(nullptr));
  case tkMethod: {
    if (V.Kind == K::Nil) return TPropValue(TMethod{});
    if (V.Kind != K::Ident) Error("Invalid property value");
    // Handlers need no fixup: they are looked up on the root, which exists before any property is
    // read.
    TMethod m = FRoot->MethodAddress(V.AsBytes());
    if (!m.Assigned()) Error("Method " + V.AsBytes() + " not found in " + FRoot->GetName());
    return TPropValue(std::move(m));
  }
  }
  Error("Invalid property value");
}

OleVariant TReader::VariantOf(const TFormValue& V) {
  using K = TFormValueKind;
  switch (V.Kind) {
  case K::Null: return OleVariant::Null();
  case K::Nil: return OleVariant();
  case K::Integer: {
    std::int64_t i = V.AsInteger();
    // 5 gives a 32-bit variant and 3000000000 a 64-bit one.
    if (i >= std::numeric_limits<std::int32_t>::min() && i <= std::numeric_limits<std::int32_t>::max())
      return OleVariant(static_cast<std::int32_t>(i));
    return OleVariant(i);
  }
  case K::Extended:
  case K::Double: return OleVariant(static_cast<double>(V.AsFloat()));
  case K::Single: return OleVariant(static_cast<float>(V.AsFloat()));
  case K::Currency: return OleVariant::FromCurrency(Currency{V.AsInteger()});
  case K::Date: return OleVariant::FromDate(static_cast<double>(V.AsFloat()));
  case K::String:
  case K::LString:
  case K::WString:
  case K::UTF8String: return OleVariant(V.AsUtf16());
  case K::True: return OleVariant(true);
  case K::False: return OleVariant(false);
  // Identifiers, sets, lists, binary data and collections have no variant form here.
  default: Error("Invalid property value");
  }
}

TComponent* TReader::FindReference(std::string_view Name) const {
  auto lookup = [&](std::string_view head) -> TComponent* {
    // The order matters: a component of the root hides the root's own name, and both hide a global
    // root of that name.
    if (TComponent* c = FRoot->FindComponent(head)) return c;
    if (!FRoot->GetName().empty() && SameText(FRoot->GetName(), head)) return FRoot;
    return FindGlobalComponent(head);
  };
  std::size_t dot = Name.find('.');
  TComponent* c = lookup(Name.substr(0, dot));
  while (c && dot != std::string_view::npos) {
    std::size_t next = Name.find('.', dot + 1);
    // For "Frame1.Panel1.Edit1" the first dot is at 6 and the next at 13, so the part is 6
    // characters from 7, "Panel1"; then "Edit1" runs to the end. A part that is not found makes
    // the whole result null.
    c = c->FindComponent(Name.substr(dot + 1, next == std::string_view::npos ? next : next - dot - 1));
    dot = next;
  }
  return c;
}

void TReader::ResolveFixups() {
  for (const TFixup& f : FFixups) {
    FComponent = f.Component;
    FProperty = nullptr;
    FLine = f.Line;
    // The fixup keeps the property's metadata, not its tree entry, so FProperty stays null and
    // ReferenceError takes the name from here.
    FFixupProp = f.Prop;
    TComponent* target = FindReference(f.Name);
    if (!target) ReferenceError("Unresolved reference to " + f.Name);
    try {
      f.Prop->SetValue(*f.Component, TPropValue(target));
    } catch (const EPropertyError& e) {
      ReferenceError(e.Message());
    }
  }
  FFixups.clear();
  FFixupProp = nullptr;
}

void TReader::ReferenceError(const std::string& Message) const {
  std::string where = FComponent->GetName();
  if (FFixupProp) where += (where.empty() ? "" : ".") + std::string(FFixupProp->Name);
  throw EReadError("Error reading " + where + ": " + Message + LineSuffix());
}

void TReader::DefineProperty(std::string_view Name, const TReaderProc& ReadData, const TWriterProc&, bool) {
  // Called for each name the component defines; all but the current entry's are skipped, and after
  // the first match the rest are too.
  if (!FProperty || FEntryDone || !SameText(Name, FProperty->Name)) return;
  // Set before the callback, so an entry whose ReadData is empty counts as handled and its value
  // is dropped.
  FEntryDone = true;
  FValueTaken = false;
  if (ReadData) ReadData(*this);
}

// Hands out the entry's value once, matching the one-value rule of the writer. The reference
// points into the tree being read, so it is valid only while that tree lives.
const TFormValue& TReader::ReadValue() {
  if (!FProperty) throw EReadError("No property is being read");
  if (FValueTaken) Error("The entry holds one value only");
  FValueTaken = true;
  return FProperty->Value;
}

std::int64_t TReader::ReadInteger() {
  const TFormValue& v = ReadValue();
  if (v.Kind != TFormValueKind::Integer) Error("Invalid property value");
  return v.AsInteger();
}
bool TReader::ReadBoolean() {
  const TFormValue& v = ReadValue();
  if (v.Kind == TFormValueKind::True) return true;
  if (v.Kind == TFormValueKind::False) return false;
  Error("Invalid property value");
}
double TReader::ReadFloat() {
  const TFormValue& v = ReadValue();
  if (v.IsFloat()) return static_cast<double>(v.AsFloat());
  if (v.Kind == TFormValueKind::Integer) return static_cast<double>(v.AsInteger());
  Error("Invalid property value");
}
std::string TReader::ReadString() {
  const TFormValue& v = ReadValue();
  if (!v.IsString()) Error("Invalid property value");
  return v.AsUtf8();
}
WideString TReader::ReadWideString() {
  const TFormValue& v = ReadValue();
  if (!v.IsString()) Error("Invalid property value");
  return v.AsUtf16();
}
// The text parser turns these words into kinds of their own, so they are turned back into names
// here, in one fixed spelling: "TRUE" in the text comes back as "True".
std::string TReader::ReadIdent() {
  const TFormValue& v = ReadValue();
  switch (v.Kind) {
  case TFormValueKind::Ident: return v.AsBytes();
  case TFormValueKind::True: return "True";
  case TFormValueKind::False: return "False";
  case TFormValueKind::Nil: return "nil";
  case TFormValueKind::Null: return "Null";
  default: Error("Invalid property value");
  }
}
OleVariant TReader::ReadVariant() {
  return VariantOf(ReadValue());
}

// ---- Entry points --------------------------------------------------------------------------------

TFormObject WriteComponent(TComponent* Root) {
  return TWriter(Root).WriteRoot();
}

TComponent* ReadComponent(const TFormObject& Tree, TComponent* Root) {
  return TReader(Root).ReadRoot(Tree);
}

std::string ComponentToText(TComponent* Root) {
  return WriteFormText(WriteComponent(Root));
}

std::vector<std::uint8_t> ComponentToBinary(TComponent* Root) {
  const std::string bytes = WriteFormBinary(WriteComponent(Root));
  // The binary writer returns its bytes in a std::string; they are copied one for one, zero bytes
  // included.
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

TComponent* ReadComponentFromText(std::string_view Text, TComponent* Root) {
  // The text is parsed completely before any component is touched, so malformed input leaves a
  // given Root unchanged.
  return ReadComponent(ReadFormText(Text), Root);
}

TComponent* ReadComponentFromBinary(std::span<const std::uint8_t> Data, TComponent* Root) {
  // The view refers to the caller's bytes without copying them. As with text, parsing finishes
  // before Root is changed.
  return ReadComponent(
      ReadFormBinary(std::string_view(reinterpret_cast<const char*>(Data.data()), Data.size())), Root);
}

} // namespace officecomp
