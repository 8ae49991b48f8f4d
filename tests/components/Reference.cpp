// Renders a component's reference as Markdown tables.
#include "Reference.h"

#include <cstdio>
#include <variant>

namespace officecomp::components {

namespace {

// "(T1, A1), (T2, A2)" -> "T1 A1, T2 A2".
std::string Parameters(std::string_view Rows) {
  std::string Out;
  std::size_t Pos = 0;
  while ((Pos = Rows.find('(', Pos)) != std::string_view::npos) {
    const std::size_t End = Rows.find(')', Pos);
    // A pair opens the row or follows a comma; an attribute's parenthesis follows its name.
    std::size_t Before = Pos;
    while (Before > 0 && Rows[Before - 1] == ' ')
      --Before;
    if (Before > 0 && Rows[Before - 1] != ',') {
      Pos = End;
      continue;
    }
    std::string_view Pair = Rows.substr(Pos + 1, End - Pos - 1);
    const std::size_t Comma = Pair.rfind(',');
    std::string_view Type = Pair.substr(0, Comma), Name = Pair.substr(Comma + 1);
    while (!Name.empty() && Name.front() == ' ')
      Name.remove_prefix(1);
    if (!Out.empty()) Out += ", ";
    Out += std::string(Type) + " " + std::string(Name);
    Pos = End;
  }
  return Out.empty() ? "—" : "`" + Out + "`";
}

std::string Code(std::string_view Text) {
  return "`" + std::string(Text) + "`";
}

std::string Value(const TPropValue& V) {
  return std::visit(
      [](const auto& X) -> std::string {
        using T = std::decay_t<decltype(X)>;
        if constexpr (std::is_same_v<T, WordBool>) {
          return X ? "true" : "false";
        } else if constexpr (std::is_same_v<T, bool>) {
          return X ? "true" : "false";
        } else if constexpr (std::is_same_v<T, double>) {
          char Buffer[32];
          std::snprintf(Buffer, sizeof Buffer, "%g", X);
          return Buffer;
        } else if constexpr (std::is_same_v<T, std::uint32_t>) {
          return std::to_string(static_cast<std::int32_t>(X)); // named constants are signed
        } else if constexpr (std::is_arithmetic_v<T>) {
          return std::to_string(X);
        } else if constexpr (std::is_same_v<T, WideString>) {
          return "`'" + WideToString(X) + "'`";
        } else if constexpr (std::is_same_v<T, std::string>) {
          return "`'" + X + "'`";
        } else {
          return "—";
        }
      },
      V);
}

std::string Stored(const TPropInfo& P) {
  if (P.StoredFn) return "by rule";
  if (!P.Stored) return "no";
  return P.Default ? "unless default" : "yes";
}

const TPropertyRow* RowOf(std::span<const TPropertyRow> Rows, std::string_view Name) {
  for (const TPropertyRow& R : Rows)
    if (R.Name == Name) return &R;
  return nullptr;
}

// The class that declares a property first, seen from Class.
std::string_view DeclaringClass(const TClassInfo& Class, const TPropInfo& P) {
  std::string_view Name = Class.Name;
  for (const TClassInfo* C = &Class; C; C = C->Parent)
    for (const TPropInfo& Own : C->Properties)
      if (Own.Name == P.Name) Name = C->Name;
  return Name;
}

} // namespace

std::string RenderReference(const TComponentReference& R) {
  std::string Out = "# " + std::string(R.Class.Name) + "\n\n";
  Out += "<!-- Generated from the component's rows; do not edit. Regenerate with:\n     " +
         std::string(R.Regenerate) + " -->\n\n";
  if (R.Class.Parent) Out += "Derives from `" + std::string(R.Class.Parent->Name) + "`.\n\n";

  Out +=
      "## Published properties\n\nIn published order, the order of form files. Family: the row's access "
      "family "
      "(H held, H9 held from version 9, H12 read live below 12, HG held with the component's own write gate, "
      "R and R9 live read-only, W live writable, WO live write-only, F field); base: declared by a base "
      "class; event: a "
      "handler.\n\n";
  Out += "| # | Property | Type | Family | Office member | Locale | Initial / fixed | Default | Stored |\n";
  Out += "|---|---|---|---|---|---|---|---|---|\n";
  int Index = 0;
  for (const TPropInfo* P : R.Class.AllProperties()) {
    Out += "| " + std::to_string(++Index) + " | `" + std::string(P->Name) + "` | ";
    if (const TPropertyRow* Row = RowOf(R.Properties, P->Name)) {
      std::string Member = Row->Member == "_" ? std::string("—") : Code(Row->Member);
      if (Row->Member != "_" && Row->Access != "typed") Member += " (" + std::string(Row->Access) + ")";
      std::string Default = P->Stored && P->Default ? Value(*P->Default) : std::string("—");
      if (Row->Store == "entry") Default = "entry " + Code(Row->Entry);
      Out += Code(Row->Type) + " | " + std::string(Row->Family) + " | " + Member + " | " +
             (Row->UsesLocale ? "yes" : "no") + " | " + Value(Row->Initial) + " | " + Default + " | ";
    } else if (P->Kind == tkMethod) {
      Out += "handler | event | — | — | — | — | ";
    } else {
      Out += std::string(TypeKindName(P->Kind)) + " | base (" + std::string(DeclaringClass(R.Class, *P)) +
             ") | — | — | — | " + (P->Default ? Value(*P->Default) : std::string("—")) + " | ";
    }
    Out += Stored(*P) + " |\n";
  }

  bool AnyMethod = false, AnyCollection = false;
  for (const TMethodRow& M : R.Methods)
    (M.Collection ? AnyCollection : AnyMethod) = true;
  if (AnyMethod) {
    Out += "\n## Methods\n\nEach raises the inactive-component error while inactive, then calls the Office "
           "member once "
           "with its arguments unchanged, the locale last where the Locale column says yes.\n\n";
    Out += "| Method | Parameters | Result | Office member | Locale |\n|---|---|---|---|---|\n";
    for (const TMethodRow& M : R.Methods)
      if (!M.Collection)
        Out += "| `" + std::string(M.Name) + "` | " + Parameters(M.Parameters) + " | " +
               (M.Result == "void" ? std::string("—") : Code(M.Result)) + " | " + Code(M.Member) + " | " +
               (M.UsesLocale ? "yes" : "no") + " |\n";
  }
  if (AnyCollection) {
    Out += "\n## Collection accessors\n\n| Accessor | Result | Office member |\n|---|---|---|\n";
    for (const TMethodRow& M : R.Methods)
      if (M.Collection)
        Out += "| `" + std::string(M.Name) + "` | `ComPtr<" + std::string(M.Result) + ">` | " +
               Code(M.Member) + " |\n";
  }
  if (!R.Events.empty()) {
    Out += "\n## Events\n\nEach handler receives the parameters below, then `HRESULT& ReturnValue`.\n\n";
    Out += "| Event | Handler type | DISPID | Parameters | Dispatcher |\n|---|---|---|---|---|\n";
    for (const TEventRow& E : R.Events) {
      char Id[16];
      std::snprintf(Id, sizeof Id, "0x%X", static_cast<unsigned>(E.DispId));
      Out += "| `" + std::string(E.Name) + "` | `" + std::string(E.HandlerType) + "` | " + Id + " | " +
             Parameters(E.Parameters) + " | " + Code(E.Dispatcher) + " |\n";
    }
  }
  return Out;
}

} // namespace officecomp::components
