// The form designer's services for one form, the component watch, and the editors of a selection.
#include "officecomp/designer/Designer.h"

#include "officecomp/base/SysUtils.h"
#include "officecomp/designer/Registry.h"

#include <algorithm>
#include <string>
#include <utility>

namespace officecomp {

// ---- TComponentWatch -------------------------------------------------------------------------------

class TComponentWatch::TListener : public TComponent {
public:
  explicit TListener(TComponentWatch& Owner) : TComponent(nullptr), FOwner(Owner) {}
  ~TListener() override {
    for (TComponent* C : std::exchange(FWatched, {}))
      RemoveFreeNotification(C);
  }
  void Watch(TComponent* C) {
    if (!C || Alive(C)) return;
    FWatched.push_back(C);
    FreeNotification(C);
  }
  bool Alive(const TComponent* C) const noexcept {
    return C && std::find(FWatched.begin(), FWatched.end(), C) != FWatched.end();
  }

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    auto It = std::find(FWatched.begin(), FWatched.end(), AComponent);
    if (It == FWatched.end()) return;
    FWatched.erase(It);
    if (FOwner.FOnDestroyed) FOwner.FOnDestroyed(AComponent);
  }

private:
  TComponentWatch& FOwner;
  std::vector<TComponent*> FWatched;
};

TComponentWatch::TComponentWatch() : FListener(std::make_unique<TListener>(*this)) {}
TComponentWatch::~TComponentWatch() = default;

void TComponentWatch::Watch(TComponent* Component) {
  FListener->Watch(Component);
}

bool TComponentWatch::Alive(const TComponent* Component) const noexcept {
  return FListener->Alive(Component);
}

// ---- TFormDesigner ----------------------------------------------------------------------------------

TFormDesigner::TFormDesigner(TComponent* Root) : FRoot(Root) {
  if (!Root) throw EComponentError("A form designer needs a form");
  FWatch.Watch(Root);
  FWatch.SetOnDestroyed([this](TComponent* C) { std::erase(FSelection, C); });
  Root->SetDesigning(true);
}

TFormDesigner::~TFormDesigner() = default;

TComponent* TFormDesigner::GetRoot() const {
  return FWatch.Alive(FRoot) ? FRoot : nullptr;
}

void TFormDesigner::GetComponentNames(const TClassInfo& Class, const TGetStrProc& Proc) {
  TComponent* Root = GetRoot();
  if (!Root) return;
  std::vector<std::string> Names;
  for (int i = 0; i < Root->ComponentCount(); ++i) {
    TComponent* C = Root->Components(i);
    if (!C->GetName().empty() && C->GetClassInfo().InheritsFrom(Class)) Names.push_back(C->GetName());
  }
  for (const std::string& Name : Names)
    Proc(Name);
}

TComponent* TFormDesigner::GetComponent(std::string_view Name) {
  TComponent* Root = GetRoot();
  if (!Root || Name.empty()) return nullptr;
  if (SameText(Root->GetName(), Name)) return Root;
  return Root->FindComponent(Name);
}

std::string TFormDesigner::GetComponentName(TComponent* Component) {
  if (!Component) return {};
  TComponent* Root = GetRoot();
  if (Component == Root || Component->GetOwner() == Root || !Component->GetOwner())
    return Component->GetName();
  return Component->GetOwner()->GetName() + "." + Component->GetName();
}

std::vector<TComponent*> TFormDesigner::GetSelections() {
  return FSelection;
}

void TFormDesigner::Modified() {
  ++FModifiedCount;
  if (FOnModified) FOnModified();
}

void TFormDesigner::SetSelections(const std::vector<TComponent*>& Components) {
  FSelection.clear();
  for (TComponent* C : Components) {
    if (!C || std::find(FSelection.begin(), FSelection.end(), C) != FSelection.end()) continue;
    FWatch.Watch(C);
    FSelection.push_back(C);
  }
}

// ---- Editors for a selection ------------------------------------------------------------------------

namespace {

TPropertyEditorItem MakeEditor(IDesigner& Designer, const std::vector<TComponent*>& Components,
                               const std::vector<const TPropInfo*>& Props, const TPropertyEditorClass& Class) {
  TPropertyEditorItem Item;
  Item.PropInfo = Props.front();
  Item.EditorClass = &Class;
  Item.Editor = Class.Create(Designer, static_cast<int>(Components.size()));
  for (std::size_t i = 0; i < Components.size(); ++i)
    Item.Editor->SetPropEntry(static_cast<int>(i), Components[i], Props[i]);
  Item.Editor->Initialize();
  return Item;
}

} // namespace

std::vector<TPropertyEditorItem> GetComponentProperties(IDesigner& Designer, std::vector<TComponent*> Components) {
  if (Components.empty()) Components = Designer.GetSelections();
  std::vector<TPropertyEditorItem> Items;
  if (Components.empty()) return Items;
  const TDesignRegistry& Registry = DesignRegistry();
  for (const TPropInfo* First : Components.front()->GetClassInfo().AllProperties()) {
    const TPropertyEditorClass& Class = Registry.GetEditorClass(*First, Components.front()->GetClassInfo());
    std::vector<const TPropInfo*> Props{First};
    bool Shared = true;
    for (std::size_t i = 1; i < Components.size() && Shared; ++i) {
      const TClassInfo& Info = Components[i]->GetClassInfo();
      const TPropInfo* P = Info.FindProperty(First->Name);
      Shared = P && P->Kind == First->Kind && &Registry.GetEditorClass(*P, Info) == &Class;
      Props.push_back(P);
    }
    if (!Shared) continue;
    TPropertyEditorItem Item = MakeEditor(Designer, Components, Props, Class);
    if (Components.size() > 1 && !Item.Editor->GetAttributes().Contains(paMultiSelect)) continue;
    Items.push_back(std::move(Item));
  }
  return Items;
}

TPropertyEditorItem GetPropertyEditor(IDesigner& Designer, TComponent* Component, std::string_view Name) {
  if (!Component) throw EPropertyError("No component to edit");
  const TClassInfo& Info = Component->GetClassInfo();
  const TPropInfo* Prop = Info.FindProperty(Name);
  if (!Prop) throw EPropertyError("Property " + std::string(Name) + " does not exist");
  return MakeEditor(Designer, {Component}, {Prop}, DesignRegistry().GetEditorClass(*Prop, Info));
}

} // namespace officecomp
