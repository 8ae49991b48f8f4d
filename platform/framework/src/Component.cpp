// TComponent: ownership, names, state flags, insert/remove and free notifications, the method table.
#include "officecomp/framework/Component.h"

#include <algorithm>

#include "officecomp/framework/Filer.h"
#include "officecomp/framework/TypeInfo.h"

namespace officecomp {

namespace {
constexpr char LowerAscii(char c) noexcept {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr bool IsAlpha(char c) noexcept {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
constexpr bool IsDigit(char c) noexcept {
  return c >= '0' && c <= '9';
}
} // namespace

bool IsValidIdent(std::string_view name) noexcept {
  if (name.empty() || !IsAlpha(name.front())) return false;
  return std::all_of(name.begin() + 1, name.end(), [](char c) { return IsAlpha(c) || IsDigit(c); });
}

std::string TComponent::NameKey(std::string_view name) {
  std::string key(name);
  for (char& c : key)
    c = LowerAscii(c);
  return key;
}

TComponent::TComponent(TComponent* AOwner) {
  if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  Destroying();
  RemoveGlobalRoot(this);
  // Both sides of every free-notification link forget each other; the partner hears of the removal.
  while (!FFreeNotifies.empty()) {
    TComponent* partner = FFreeNotifies.back();
    RemoveFreeNotification(partner);
    partner->Notification(this, opRemove);
  }
  DestroyComponents();
  if (FOwner) FOwner->RemoveComponent(this);
}

const TClassInfo& TComponent::ClassInfo() {
  static const TPropInfo props[] = {
      Prop<&TComponent::GetName, &TComponent::SetName>("Name", NotStored),
      Prop<&TComponent::GetTag, &TComponent::SetTag>("Tag", Default(0)),
  };
  static const TClassInfo info{"TComponent", nullptr, &CreateComponentOf<TComponent>, props};
  return info;
}

const TClassInfo& TComponent::GetClassInfo() const {
  return ClassInfo();
}

std::string_view TComponent::ClassName() const {
  return GetClassInfo().Name;
}

TComponent* TComponent::Components(int i) const {
  if (i < 0 || i >= ComponentCount())
    throw EComponentError("List index out of bounds (" + std::to_string(i) + ")");
  return FComponents[static_cast<std::size_t>(i)];
}

int TComponent::GetComponentIndex() const noexcept {
  if (!FOwner) return -1;
  const auto& list = FOwner->FComponents;
  return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

TComponent* TComponent::FindComponent(std::string_view name) const {
  if (name.empty()) return nullptr;
  auto it = FNameIndex.find(NameKey(name));
  return it == FNameIndex.end() ? nullptr : it->second;
}

void TComponent::InsertComponent(TComponent* AComponent) {
  if (!AComponent || AComponent->FOwner == this) return;
  if (!AComponent->FName.empty() && FindComponent(AComponent->FName))
    throw EComponentError("A component named " + AComponent->FName + " already exists");
  if (AComponent->FOwner) AComponent->FOwner->RemoveComponent(AComponent);
  Insert(AComponent);
  if (FComponentState.Contains(csDesigning)) AComponent->SetDesigning(true);
  Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  if (!AComponent || AComponent->FOwner != this) return;
  if (!FComponentState.Contains(csDestroying)) Notification(AComponent, opRemove);
  Remove(AComponent);
}

void TComponent::ReachChanged(bool WasInert) noexcept {
  const bool inert = IsInert();
  if (!FOwner || inert == WasInert) return;
  if (inert)
    --FOwner->FReached;
  else
    ++FOwner->FReached;
}

void TComponent::Insert(TComponent* AComponent) {
  const bool wasInert = IsInert();
  FComponents.push_back(AComponent);
  if (!AComponent->FName.empty()) FNameIndex.emplace(NameKey(AComponent->FName), AComponent);
  AComponent->FOwner = this;
  if (!AComponent->IsInert()) ++FReached;
  ReachChanged(wasInert);
}

void TComponent::Remove(TComponent* AComponent) {
  const bool wasInert = IsInert();
  // Owners remove their components last first, so look from the back.
  auto it = std::find(FComponents.rbegin(), FComponents.rend(), AComponent);
  if (it != FComponents.rend()) FComponents.erase(std::next(it).base());
  if (!AComponent->FName.empty()) {
    auto found = FNameIndex.find(NameKey(AComponent->FName));
    if (found != FNameIndex.end() && found->second == AComponent) FNameIndex.erase(found);
  }
  if (!AComponent->IsInert()) --FReached;
  AComponent->FOwner = nullptr;
  ReachChanged(wasInert);
}

void TComponent::NotifySiblings(TComponent* AComponent, TOperation Operation) {
  // Index-based: a handler may add components; those hear of the change too. Components that are
  // being destroyed (with their owner, or the one removed) are not told, nor inert ones, on which
  // the call could change nothing; with none left to reach there is no loop at all.
  const bool counted = AComponent && AComponent->FOwner == this && !AComponent->IsInert();
  if (FReached == (counted ? 1u : 0u)) return;
  for (std::size_t i = 0; i < FComponents.size(); ++i) {
    TComponent* c = FComponents[i];
    if (c != AComponent && !c->IsInert() && !c->FComponentState.Contains(csDestroying))
      c->Notification(AComponent, Operation);
  }
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove && AComponent) {
    auto& mine = FFreeNotifies;
    if (std::find(mine.begin(), mine.end(), AComponent) != mine.end()) RemoveFreeNotification(AComponent);
  }
  NotifySiblings(AComponent, Operation);
}

void TComponent::Loaded() {
  FComponentState.Exclude(csLoading);
}

void TComponent::DefineProperties(TFiler&) {}

void TComponent::SetName(const std::string& NewName) {
  if (NewName == FName) return;
  if (!NewName.empty() && !IsValidIdent(NewName))
    throw EComponentError("'" + NewName + "' is not a valid component name");
  if (FOwner) {
    TComponent* other = FOwner->FindComponent(NewName);
    if (other && other != this) throw EComponentError("A component named " + NewName + " already exists");
    if (!FName.empty()) FOwner->FNameIndex.erase(NameKey(FName));
    if (!NewName.empty()) FOwner->FNameIndex[NameKey(NewName)] = this;
  }
  FName = NewName;
}

void TComponent::SetDesigning(bool Value) {
  SetComponentStateFlag(csDesigning, Value);
  for (TComponent* c : FComponents)
    c->SetDesigning(Value);
}

void TComponent::SetComponentStateFlag(TComponentStateFlag Flag, bool On) noexcept {
  if (On)
    FComponentState.Include(Flag);
  else
    FComponentState.Exclude(Flag);
}

void TComponent::Destroying() noexcept {
  if (FComponentState.Contains(csDestroying)) return;
  FComponentState.Include(csDestroying);
  for (TComponent* c : FComponents)
    c->Destroying();
}

void TComponent::DestroyComponents() {
  // The owner takes each component out of its list before destroying it, last first; siblings that
  // die with it are not told (they are marked destroying), which keeps this linear.
  while (!FComponents.empty()) {
    TComponent* c = FComponents.back();
    Remove(c);
    delete c;
  }
}

void TComponent::FreeNotification(TComponent* AComponent) {
  if (!AComponent || AComponent == this) return;
  if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end()) {
    const bool wasInert = IsInert();
    const bool partnerWasInert = AComponent->IsInert();
    FFreeNotifies.push_back(AComponent);
    AComponent->FFreeNotifies.push_back(this);
    ReachChanged(wasInert);
    AComponent->ReachChanged(partnerWasInert);
  }
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  if (!AComponent) return;
  auto drop = [](TComponent* from, TComponent* c) {
    const bool wasInert = from->IsInert();
    auto& list = from->FFreeNotifies;
    list.erase(std::remove(list.begin(), list.end(), c), list.end());
    from->ReachChanged(wasInert);
  };
  drop(this, AComponent);
  drop(AComponent, this);
}

void TComponent::RegisterMethod(std::string_view Name, const TMethod& Method) {
  for (auto& entry : FMethods)
    if (SameText(entry.first, Name)) {
      entry.second = Method;
      return;
    }
  FMethods.emplace_back(std::string(Name), Method);
}

TMethod TComponent::MethodAddress(std::string_view Name) const {
  for (const auto& entry : FMethods)
    if (SameText(entry.first, Name)) return entry.second;
  return {};
}

std::string TComponent::MethodName(const TMethod& Method) const {
  if (!Method.Assigned()) return {};
  for (const auto& entry : FMethods)
    if (entry.second == Method) return entry.first;
  return {};
}

} // namespace officecomp
