// The headless property inspector. A form file is read into a design form of the file's own class
// under a form designer, the way the designer opens a form; every value shown, listed or set goes
// through the editor the design registry picks for the property. Reading a form starts nothing: a
// stored `Active = True` and the event handlers' names are kept as the file has them (the inspector
// has no code behind the handlers) and written back in their places, unless a --set changes them.
#include "Inspector.h"

#include "officecomp/base/SysUtils.h"
#include "officecomp/design/Package.h"
#include "officecomp/designer/Designer.h"
#include "officecomp/framework/Application.h"
#include "officecomp/framework/Filer.h"
#include "officecomp/framework/FormFile.h"
#include "officecomp/tools/FileIO.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#ifndef OFFICECOMP_VERSION
#define OFFICECOMP_VERSION "unknown"
#endif

namespace officecomp::tools {

const TDesignPackage& InspectorPackage() {
  return design::OfficecompDesignPackage();
}

namespace {

// These are the process exit codes the help text lists. kExitFailed covers every std::exception
// that is not a TInspectError, so an editor refusing a value and a form that cannot be parsed both
// end in 1.
constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitIo = 3;

constexpr std::string_view kUsage = "usage: inspect [--json] FORM [COMPONENT]\n"
                                    "       inspect [--json] FORM --values COMPONENT.PROPERTY\n"
                                    "       inspect [--json] FORM --set COMPONENT.PROPERTY=TEXT\n";

constexpr std::string_view kHelp =
    "Shows a form file as the form designer's property grid does: every value through its property\n"
    "editor, as the designer would show it.\n"
    "\n"
    "  FORM                       the form's components, one a line: name and class\n"
    "  FORM COMPONENT             the component's published properties by category: name, shown value,\n"
    "                             editor and its attributes\n"
    "  --values COMPONENT.PROPERTY  the drop-down the property's editor offers (sorted where it says so)\n"
    "  --set COMPONENT.PROPERTY=TEXT  sets the property as if TEXT was typed, writes the form back\n"
    "  --json                     the same as JSON\n"
    "  --help, --version          this help; the version\n"
    "\n"
    "A password's value is never shown. The form is replaced only by a complete write, through a\n"
    "temporary file next to it. Reading a form starts no Office application; listing worksheet or chart\n"
    "names does, as in the designer.\n"
    "\n"
    "Exit codes:\n"
    "  0  done\n"
    "  1  the form or the request cannot be served (the message says why)\n"
    "  2  bad command line\n"
    "  3  the form could not be read or written\n";

// An error for the user, with its exit code.
struct TInspectError {
  // One of the kExit values. RunInspector prints the usage text as well when it is kExitUsage, and
  // only the message otherwise.
  int Code;
  std::string Message;
};

// ---- JSON --------------------------------------------------------------------------------------------

std::string Json(std::string_view S) {
  std::string Out = "\"";
  for (unsigned char C : S) {
    switch (C) {
    case '"': Out += "\\\""; break;
    case '\\': Out += "\\\\"; break;
    case '\n': Out += "\\n"; break;
    case '\r': Out += "\\r"; break;
    case '\t': Out += "\\t"; break;
    default:
      if (C < 0x20) {
        static const char Hex[] = "0123456789abcdef";
        Out += "\\u00";
        Out += Hex[C >> 4];
        Out += Hex[C & 15];
      } else {
        Out += static_cast<char>(C);
      }
    }
  }
  return Out + "\"";
}

// A value on one line of text: line breaks and tabs as escapes.
std::string OneLine(std::string_view S) {
  // This is for reading, not for parsing back: a backslash already in the text is not doubled.
  std::string Out;
  for (char C : S) {
    if (C == '\n')
      Out += "\\n";
    else if (C == '\r')
      Out += "\\r";
    else if (C == '\t')
      Out += "\\t";
    else
      Out += C;
  }
  return Out;
}

// ---- The design form ---------------------------------------------------------------------------------

// The root of a form read for inspection: of the file's class, with no properties of its own (the
// file's root entries are kept as they are).
class TDesignForm : public TComponent {
public:
  // Members are initialized in the order they are declared, so FClassName must stay declared
  // before FInfo, which is built from it. The base class information is TComponent's and the
  // property list is empty.
  explicit TDesignForm(std::string ClassName)
      : TComponent(nullptr), FClassName(std::move(ClassName)),
        FInfo{FClassName, &TComponent::ClassInfo(), nullptr, {}} {}
  const TClassInfo& GetClassInfo() const override { return FInfo; }

private:
  std::string FClassName;
  TClassInfo FInfo;
};

// Matches by the end of the name, so WritePassword counts too: 13 characters less 8 leaves the
// tail from position 5, which is Password. The length is tested first because the unsigned
// subtraction would wrap for a shorter name. Properties of other kinds are shown whatever their
// name.
bool IsSecret(const TPropInfo& P) {
  constexpr std::string_view Suffix = "password";
  return (P.Kind == tkString || P.Kind == tkWideString) && P.Name.size() >= Suffix.size() &&
         SameText(P.Name.substr(P.Name.size() - Suffix.size()), Suffix);
}

// Holds the form twice: as the tree read from the file and as live components under a designer.
// Entries that must not act on the components are held back in FKept, shown from there, and merged
// in again by Save.
class TInspectedForm {
public:
  explicit TInspectedForm(const std::string& Path) : FPath(Path) {
    std::string Error;
    std::optional<std::string> Data = ReadToolInput(Path, Error);
    if (!Data) throw TInspectError{kExitIo, "cannot read " + Path + ": " + Error};
    FFormat = DetectFormFileFormat(*Data);
    // LF is chosen only when the file has line feeds and no CR LF pair. A file with both kinds is
    // therefore written back with CR LF throughout, and so is one without any line break. Binary
    // output does not use this value.
    FLineBreak = Data->find("\r\n") != std::string::npos || Data->find('\n') == std::string::npos ? "\r\n" : "\n";
    // A first byte of 0xFF is taken as the start of a resource header, which Save then writes
    // again for a binary form. Empty input counts as having none.
    FResourceHeader = !Data->empty() && static_cast<unsigned char>((*Data)[0]) == 0xFF;
    FTree = ReadFormFile(*Data);

    // Keep removes entries, so it works on a copy. FTree stays as read, because Save takes the
    // root's class, flags, position and properties from it.
    TFormObject Tree = FTree;
    Tree.Properties.clear(); // the root's own entries stay as the file has them
    // Keys start at the child's name, without the root's. Kept and SetKept look up by a
    // component's plain name and find its entries only because of that.
    for (TFormObject& Child : Tree.Children)
      Keep(Child, Child.Name);
    // The order matters: the root is in design state and known as a global root before any
    // component is read into it, and the designer is made last, over the filled form.
    FRoot = std::make_unique<TDesignForm>(FTree.ClassName);
    FRoot->SetDesigning(true);
    AddGlobalRoot(FRoot.get());
    ReadComponent(Tree, FRoot.get());
    FDesigner = std::make_unique<TFormDesigner>(FRoot.get());
  }
  ~TInspectedForm() {
    // The designer works on the root, so it goes first. The root is taken off the global list
    // while it still exists, since the members are destroyed only after this body.
    FDesigner.reset();
    if (FRoot) RemoveGlobalRoot(FRoot.get());
  }
  TInspectedForm(const TInspectedForm&) = delete;
  TInspectedForm& operator=(const TInspectedForm&) = delete;

  TComponent& Root() { return *FRoot; }
  TFormDesigner& Designer() { return *FDesigner; }

  TComponent& Component(std::string_view Name) {
    // A failed lookup ends the command with exit code 1, so callers need no null check.
    TComponent* C = FRoot->FindComponent(Name);
    if (!C) throw TInspectError{kExitFailed, "the form has no component " + std::string(Name)};
    return *C;
  }

  // The entry kept from the file for C's property, if any.
  const TFormProperty* Kept(TComponent& C, std::string_view Property) const {
    // The returned pointer leads into the list in FKept, so it must not be used after SetKept has
    // changed that component's list.
    auto It = FKept.find(LowerCase(C.GetName()));
    if (It == FKept.end()) return nullptr;
    for (const TFormProperty& P : It->second)
      if (SameText(P.Name, Property)) return &P;
    return nullptr;
  }
  // Replaces (or, with no value, drops) the kept entry of C's property.
  void SetKept(TComponent& C, std::string_view Property, std::optional<TFormValue> Value) {
    // Creates an empty list for a component that had none. The old entry is erased before the new
    // one is added, so a property has at most one. Dropping matters after an editor has set a
    // value: a kept Active = True would otherwise be inserted by Restore beside the value the
    // component writes itself.
    auto& List = FKept[LowerCase(C.GetName())];
    std::erase_if(List, [&](const TFormProperty& P) { return SameText(P.Name, Property); });
    if (Value) List.push_back(TFormProperty{std::string(Property), std::move(*Value), 0});
  }

  // Writes the form back over its file in its own format.
  void Save() {
    // The components are written from memory, but the root was loaded without its properties, so
    // everything of its own is copied from FTree. Restore runs last, when each child has its final
    // set of entries to be merged into.
    TFormObject Tree = WriteComponent(FRoot.get());
    Tree.ClassName = FTree.ClassName;
    Tree.Flags = FTree.Flags;
    Tree.Position = FTree.Position;
    Tree.Properties = FTree.Properties;
    for (TFormObject& Child : Tree.Children)
      Restore(Child, Child.Name);
    const std::string Data = FFormat == TFormFileFormat::Binary
                                 ? WriteFormBinary(Tree, FResourceHeader)
                                 : WriteFormText(Tree, TFormTextOptions{FLineBreak});
    const std::string Error = WriteToolOutput(FPath, Data, "inspect");
    if (!Error.empty()) throw TInspectError{kExitIo, "cannot write " + FPath + ": " + Error};
  }

private:
  // Takes the handlers and a stored Active = True out of Obj (and the objects below it), keeping them.
  void Keep(TFormObject& Obj, const std::string& Key) {
    // An object whose class is not registered keeps all its entries in the tree, as there is no
    // property information to judge them by. Its children are still visited.
    if (const TClassInfo* Class = GetClass(Obj.ClassName)) {
      auto& List = FKept[LowerCase(Key)];
      // The predicate does the keeping too: it copies an entry to List just before the entry is
      // removed. It is applied once per entry, so none is kept twice, and the list has the file's
      // order.
      std::erase_if(Obj.Properties, [&](const TFormProperty& P) {
        const TPropInfo* Info = Class->FindProperty(P.Name);
        // Only an identifier counts as a handler. A method property with another kind of value
        // stays in the tree and is read normally.
        const bool Handler = Info && Info->Kind == tkMethod && P.Value.Kind == TFormValueKind::Ident;
        // Active = False stays in the tree as well, since only a stored True would start
        // something.
        const bool Starts = Info && Info->Kind == tkBoolean && SameText(Info->Name, "Active") &&
                            P.Value.Kind == TFormValueKind::True;
        if (Handler || Starts) List.push_back(P);
        return Handler || Starts;
      });
    }
    for (TFormObject& Child : Obj.Children)
      Keep(Child, Key + "." + Child.Name);
  }

  // Puts the kept entries back into Obj at their places in published order.
  void Restore(TFormObject& Obj, const std::string& Key) {
    // The key is built exactly as in Keep, from the names on the way down joined by dots and
    // lower-cased. A change to one of the two needs the same change in the other, or the kept
    // entries are lost on saving.
    auto It = FKept.find(LowerCase(Key));
    const TClassInfo* Class = GetClass(Obj.ClassName);
    if (It != FKept.end() && Class) {
      const auto& Published = Class->AllProperties();
      // A name that is not published gets the number of published properties as its place, which
      // puts it behind all the others.
      auto Place = [&](std::string_view Name) {
        for (std::size_t i = 0; i < Published.size(); ++i)
          if (SameText(Published[i]->Name, Name)) return i;
        return Published.size();
      };
      for (const TFormProperty& K : It->second) {
        const std::size_t At = Place(K.Name);
        // Finds the first entry that belongs later. With entries at places 0, 2 and 5, a kept one
        // of place 3 goes in front of the one at 5; with none later, it goes to the end.
        auto Before = std::find_if(Obj.Properties.begin(), Obj.Properties.end(),
                                   [&](const TFormProperty& P) { return Place(P.Name) > At; });
        Obj.Properties.insert(Before, K);
      }
    }
    for (TFormObject& Child : Obj.Children)
      Restore(Child, Key + "." + Child.Name);
  }

  std::string FPath;
  TFormFileFormat FFormat = TFormFileFormat::Text;
  std::string_view FLineBreak = "\r\n";
  bool FResourceHeader = false;
  TFormObject FTree;
  // Kept entries by lower-cased dotted path below the root, such as "book1" for a component
  // directly on the form.
  std::map<std::string, std::vector<TFormProperty>> FKept;
  std::unique_ptr<TDesignForm> FRoot;
  std::unique_ptr<TFormDesigner> FDesigner;
};

// ---- One property as the grid shows it ----------------------------------------------------------------

struct TRow {
  std::string Name, Category, Type, Editor, Value;
  TPropertyAttributes Attributes;
  // Set for a password; Value then holds only a placeholder, and JSON output gives null instead.
  bool Hidden = false;
};

// Two kinds of entry are ever kept: a True, which is spelled out here, and an identifier, whose
// text AsBytes gives.
std::string KeptText(const TFormProperty& P) {
  if (P.Value.Kind == TFormValueKind::True) return "True";
  return P.Value.AsBytes();
}

// A row's value comes from one of three places, tried in this order: the placeholder for a
// password, the entry kept from the file, and the property's editor.
std::vector<TRow> RowsOf(TInspectedForm& Form, TComponent& C) {
  std::vector<TRow> Rows;
  const TDesignRegistry& Registry = DesignRegistry();
  for (TPropertyEditorItem& Item : GetComponentProperties(Form.Designer(), {&C})) {
    const TPropInfo& P = *Item.PropInfo;
    TRow Row;
    Row.Name = std::string(P.Name);
    Row.Type = TypeName(TypeOf(P));
    Row.Editor = std::string(Item.EditorClass->Name);
    Row.Attributes = Item.Editor->GetAttributes();
    const std::vector<std::string> Categories = Registry.PropertyCategories(C.GetClassInfo(), P.Name);
    // An event is filed under Events whatever the registry says. Another property goes under its
    // first category only, so it appears once even when it is registered in several.
    Row.Category = P.Kind == tkMethod ? "Events" : Categories.empty() ? "Miscellaneous" : Categories.front();
    // Tested before anything reads the value, so a password's editor is never asked for it here.
    if (IsSecret(P)) {
      Row.Hidden = true;
      Row.Value = "(not shown)";
    } else if (const TFormProperty* K = Form.Kept(C, P.Name)) {
      // The component never received this entry, so its editor could not tell what the file holds.
      Row.Value = KeptText(*K);
    } else {
      // the editors guard what the Excel side's do; a plain editor's failure shows the same way
      Row.Value = GuardedText([&] { return Item.Editor->GetValue(); });
    }
    Rows.push_back(std::move(Row));
  }
  return Rows;
}

// The categories in the order the registry first names them for the class, then the default group and
// the events.
std::vector<std::string> CategoryOrder(const TClassInfo& Class, const std::vector<TRow>& Rows) {
  std::vector<std::string> Order;
  for (const TPropertyCategoryEntry& E : DesignRegistry().Categories())
    if (Class.InheritsFrom(*E.ComponentClass) && std::find(Order.begin(), Order.end(), E.Category) == Order.end())
      Order.push_back(E.Category);
  Order.push_back("Miscellaneous");
  Order.push_back("Events");
  // Categories without a row are dropped, so ShowComponent prints no empty heading.
  std::erase_if(Order, [&](const std::string& Cat) {
    return std::none_of(Rows.begin(), Rows.end(), [&](const TRow& R) { return R.Category == Cat; });
  });
  return Order;
}

std::vector<std::string> AttributeNames(TPropertyAttributes A) {
  std::vector<std::string> Names;
  // Relies on paNotNestable being the last enumerator and on the values running from 0 without
  // gaps. An attribute added behind it would be missing from the JSON output until the bound is
  // moved.
  for (int i = 0; i <= paNotNestable; ++i)
    if (A.Contains(static_cast<TPropertyAttribute>(i)))
      Names.emplace_back(PropertyAttributeName(static_cast<TPropertyAttribute>(i)));
  return Names;
}

// "COMPONENT.PROPERTY" split at its first dot.
std::pair<std::string, std::string> SplitTarget(const std::string& Target) {
  // Later dots stay in the property part: "Book1.A.B" gives "Book1" and "A.B". A missing dot, or
  // nothing on either side of it, is a usage error.
  const std::size_t Dot = Target.find('.');
  if (Dot == std::string::npos || Dot == 0 || Dot + 1 == Target.size())
    throw TInspectError{kExitUsage, "expected COMPONENT.PROPERTY, not '" + Target + "'"};
  return {Target.substr(0, Dot), Target.substr(Dot + 1)};
}

TPropertyEditorItem EditorOf(TInspectedForm& Form, TComponent& C, const std::string& Property) {
  // Checked first so that the user gets a message naming the component and its class. The
  // component is then selected in the designer before its editor is made.
  if (!C.GetClassInfo().FindProperty(Property))
    throw TInspectError{kExitFailed, C.GetName() + " (" + std::string(C.ClassName()) + ") has no property " + Property};
  Form.Designer().Select(&C);
  return GetPropertyEditor(Form.Designer(), &C, Property);
}

// ---- The commands ------------------------------------------------------------------------------------

void ListForm(TInspectedForm& Form, bool AsJson, std::ostream& Out) {
  TComponent& Root = Form.Root();
  if (AsJson) {
    Out << "{\"form\": {\"name\": " << Json(Root.GetName()) << ", \"class\": " << Json(Root.ClassName())
        << "}, \"components\": [";
    for (int i = 0; i < Root.ComponentCount(); ++i) {
      TComponent* C = Root.Components(i);
      Out << (i ? ", " : "") << "{\"name\": " << Json(C->GetName()) << ", \"class\": " << Json(C->ClassName()) << "}";
    }
    Out << "]}\n";
    return;
  }
  Out << Root.GetName() << ": " << Root.ClassName() << "\n";
  for (int i = 0; i < Root.ComponentCount(); ++i) {
    TComponent* C = Root.Components(i);
    Out << "  " << C->GetName() << ": " << C->ClassName() << "\n";
  }
}

void ShowComponent(TInspectedForm& Form, const std::string& Name, bool AsJson, std::ostream& Out) {
  TComponent& C = Form.Component(Name);
  const std::vector<TRow> Rows = RowsOf(Form, C);
  const std::vector<std::string> Order = CategoryOrder(C.GetClassInfo(), Rows);
  if (AsJson) {
    Out << "{\"name\": " << Json(C.GetName()) << ", \"class\": " << Json(C.ClassName()) << ", \"properties\": [";
    bool First = true;
    // Goes through all rows once per category, so the rows within a category keep the order RowsOf
    // gave them.
    for (const std::string& Cat : Order)
      for (const TRow& R : Rows) {
        if (R.Category != Cat) continue;
        Out << (First ? "" : ",") << "\n  {\"name\": " << Json(R.Name) << ", \"category\": " << Json(R.Category)
            << ", \"type\": " << Json(R.Type) << ", \"editor\": " << Json(R.Editor) << ", \"attributes\": [";
        const auto Names = AttributeNames(R.Attributes);
        for (std::size_t i = 0; i < Names.size(); ++i)
          Out << (i ? ", " : "") << Json(Names[i]);
        // A hidden value is null with a "hidden" mark, so a program can tell it from a property
        // whose text happens to read the same as the placeholder.
        Out << "], \"value\": " << (R.Hidden ? std::string("null") : Json(R.Value))
            << (R.Hidden ? ", \"hidden\": true" : "") << "}";
        First = false;
      }
    Out << "\n]}\n";
    return;
  }
  // The longest name sets the column, so the padding below cannot go negative: with names of 4 and
  // 10 characters the shorter one gets 6 spaces.
  std::size_t Width = 0;
  for (const TRow& R : Rows)
    Width = std::max(Width, R.Name.size());
  Out << C.GetName() << ": " << C.ClassName() << "\n";
  for (const std::string& Cat : Order) {
    Out << Cat << "\n";
    for (const TRow& R : Rows) {
      if (R.Category != Cat) continue;
      Out << "  " << R.Name << std::string(Width - R.Name.size(), ' ') << " = " << OneLine(R.Value) << "  ("
          << R.Editor << " " << PropertyAttributesText(R.Attributes) << ")\n";
    }
  }
}

void ShowValues(TInspectedForm& Form, const std::string& Target, bool AsJson, std::ostream& Out) {
  const auto [Name, Property] = SplitTarget(Target);
  TComponent& C = Form.Component(Name);
  TPropertyEditorItem Item = EditorOf(Form, C, Property);
  std::vector<std::string> Values;
  // For a password the editor is not asked, and the list comes out empty.
  if (!IsSecret(*Item.PropInfo)) Item.Editor->GetValues([&](const std::string& S) { Values.push_back(S); });
  const bool Sorted = Item.Editor->GetAttributes().Contains(paSortList);
  // Compares in lower case, so "alpha" comes before "Beta", which plain byte order would reverse.
  // Being stable, the sort leaves values that differ only in case in the editor's order.
  if (Sorted)
    std::stable_sort(Values.begin(), Values.end(),
                     [](const std::string& A, const std::string& B) { return LowerCase(A) < LowerCase(B); });
  if (AsJson) {
    Out << "{\"component\": " << Json(C.GetName()) << ", \"property\": " << Json(Item.PropInfo->Name)
        << ", \"editor\": " << Json(Item.EditorClass->Name) << ", \"sorted\": " << (Sorted ? "true" : "false")
        << ", \"values\": [";
    for (std::size_t i = 0; i < Values.size(); ++i)
      Out << (i ? ", " : "") << Json(Values[i]);
    Out << "]}\n";
    return;
  }
  for (const std::string& V : Values)
    Out << OneLine(V) << "\n";
}

void SetValue(TInspectedForm& Form, const std::string& Assignment, bool AsJson, std::ostream& Out) {
  // Splits at the first equals sign, so the text may contain more of them: "Book1.Title=a=b" sets
  // "a=b". Nothing after the sign is an empty text, not an error.
  const std::size_t Equals = Assignment.find('=');
  if (Equals == std::string::npos)
    throw TInspectError{kExitUsage, "expected COMPONENT.PROPERTY=TEXT, not '" + Assignment + "'"};
  const auto [Name, Property] = SplitTarget(Assignment.substr(0, Equals));
  const std::string Text = Assignment.substr(Equals + 1);
  TComponent& C = Form.Component(Name);
  TPropertyEditorItem Item = EditorOf(Form, C, Property);
  const TPropInfo& P = *Item.PropInfo;
  if (P.Kind == tkMethod) {
    // a handler is only a name here: the form's code is not the inspector's
    if (!Text.empty() && !IsValidIdent(Text))
      throw TInspectError{kExitFailed, "'" + Text + "' is not a valid handler name"};
    // An empty text removes the handler: with no kept entry, Restore has nothing to put back.
    Form.SetKept(C, P.Name, Text.empty() ? std::nullopt : std::optional(TFormValue::MakeIdent(Text)));
  } else {
    // When the editor refuses the text by throwing, Save below is not reached and the file stays
    // as it was.
    Item.Editor->SetValue(Text);
    Form.SetKept(C, P.Name, std::nullopt); // what the component now holds is what is written
  }
  Form.Save();
  std::string Shown = IsSecret(P) ? "(not shown)" : Text;
  // The value is read back through the editor, so the user sees what the component made of the
  // text, which may differ from what was typed. A handler is shown as typed, because the component
  // does not hold it.
  if (!IsSecret(P) && P.Kind != tkMethod) Shown = GuardedText([&] { return Item.Editor->GetValue(); });
  if (AsJson)
    Out << "{\"component\": " << Json(C.GetName()) << ", \"property\": " << Json(P.Name)
        << ", \"value\": " << (IsSecret(P) ? std::string("null") : Json(Shown)) << "}\n";
  else
    Out << C.GetName() << "." << P.Name << " = " << OneLine(Shown) << "\n";
}

} // namespace

int RunInspector(const std::vector<std::string>& Args, std::ostream& Out, std::ostream& Err) {
  bool AsJson = false;
  std::vector<std::string> Positional;
  // At most one of these is set. Being optional, they tell an empty argument from an option that
  // was not given.
  std::optional<std::string> Values, Set;
  auto Usage = [&](const std::string& Problem) {
    Err << "inspect: " << Problem << "\n" << kUsage << "Try 'inspect --help' for more.\n";
    return kExitUsage;
  };
  for (std::size_t i = 0; i < Args.size(); ++i) {
    const std::string& A = Args[i];
    // Help and version act as soon as they are met: bad arguments after them are not noticed,
    // while an earlier one has already ended the run.
    if (A == "--help") {
      Out << kUsage << "\n" << kHelp;
      return kExitDone;
    } else if (A == "--version") {
      Out << "inspect (officecomp) " << OFFICECOMP_VERSION << "\n";
      return kExitDone;
    } else if (A == "--json") {
      AsJson = true;
    } else if (A == "--values" || A == "--set") {
      // The next argument is taken as it stands, even when it starts with a dash.
      if (i + 1 == Args.size()) return Usage(A + " needs an argument");
      if (Values || Set) return Usage("give one --values or --set");
      (A == "--values" ? Values : Set) = Args[++i];
    } else if (A.size() > 1 && A[0] == '-') {
      return Usage("unknown option " + A);
    } else {
      // A lone "-" arrives here too, as the option test wants more than one character, and
      // ReadToolInput then reads standard input.
      Positional.push_back(A);
    }
  }
  if (Positional.empty()) return Usage("no form file given");
  // With --values or --set the component is part of the option's argument, so only the form may
  // stand alone; otherwise a component name may follow it.
  if (Positional.size() > ((Values || Set) ? 1u : 2u)) return Usage("unexpected argument " + Positional.back());

  // Declared outside the try block so that it outlives the form and its designer, which are
  // destroyed when that block is left, also by an exception.
  TDesignRegistryScope Registry; // this run's registrations only
  // Activations started by an editor (the sheet-name lists) may fail on the way; the designer reports
  // such failures and goes on, and so does this.
  TExceptionHandlerScope Hook([&](const std::exception& E) { Err << "inspect: note: " << E.what() << "\n"; });
  try {
    // The package comes before the form, so its registrations are in place when the form is read
    // and the commands look for editors and categories.
    LoadPackage(InspectorPackage());
    TInspectedForm Form(Positional[0]);
    if (Values)
      ShowValues(Form, *Values, AsJson, Out);
    else if (Set)
      SetValue(Form, *Set, AsJson, Out);
    else if (Positional.size() == 2)
      ShowComponent(Form, Positional[1], AsJson, Out);
    else
      ListForm(Form, AsJson, Out);
    // Flushing brings out a write error that buffering would hide, such as a full disk, and turns
    // it into exit code 3.
    Out.flush();
    return Out ? kExitDone : kExitIo;
  } catch (const TInspectError& E) {
    // A malformed COMPONENT.PROPERTY is found only by the command itself, after the form has been
    // read. An unreadable form is therefore reported first, with code 3 rather than 2.
    if (E.Code == kExitUsage) return Usage(E.Message);
    Err << "inspect: " << E.Message << "\n";
    return E.Code;
  } catch (const std::exception& E) {
    Err << "inspect: " << OneLine(E.what()) << "\n";
    return kExitFailed;
  }
}

} // namespace officecomp::tools
