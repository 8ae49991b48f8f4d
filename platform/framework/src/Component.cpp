// TComponent: ownership, names, state flags, insert/remove and free notifications, the method table.
#include "officecomp/framework/Component.h"

#include <algorithm>
#include <typeinfo>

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

std::uint64_t TComponent::TNameIndex::Hash(std::string_view Name) noexcept {
  // FNV-1a over the lower-case bytes, finished so that the low bits (the slot) depend on them all.
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (char c : Name)
    h = (h ^ static_cast<unsigned char>(LowerAscii(c))) * 0x100000001b3ULL;
  h ^= h >> 32;
  h *= 0xd6e8feb86659fd93ULL;
  return h ^ (h >> 32);
}

TComponent* TComponent::TNameIndex::Find(std::string_view Name, std::uint64_t NameHash) const noexcept {
  if (FSlots.empty()) return nullptr;
  const std::size_t mask = FSlots.size() - 1;
  for (std::size_t i = NameHash & mask;; i = (i + 1) & mask) {
    const TSlot& slot = FSlots[i];
    if (!slot.Component) return nullptr;
    if (slot.Hash == NameHash && SameText(slot.Component->FName, Name)) return slot.Component;
  }
}

void TComponent::TNameIndex::Reserve() {
  if ((FCount + 1) * 3 <= FSlots.size() * 2) return;
  std::vector<TSlot> old(FSlots.empty() ? 16 : FSlots.size() * 2);
  old.swap(FSlots);
  FCount = 0;
  for (const TSlot& slot : old)
    if (slot.Component) Add(slot.Component, slot.Hash);
}

void TComponent::TNameIndex::Add(TComponent* C, std::uint64_t NameHash) noexcept {
  const std::size_t mask = FSlots.size() - 1;
  std::size_t i = NameHash & mask;
  while (FSlots[i].Component)
    i = (i + 1) & mask;
  FSlots[i] = TSlot{NameHash, C};
  ++FCount;
}

void TComponent::TNameIndex::Remove(const TComponent* C, std::uint64_t NameHash) noexcept {
  if (FSlots.empty()) return;
  const std::size_t mask = FSlots.size() - 1;
  std::size_t i = NameHash & mask;
  for (;; i = (i + 1) & mask) {
    if (!FSlots[i].Component) return; // not there
    if (FSlots[i].Component == C) break;
  }
  // Backward shift: each later entry of the run moves into the hole when its home slot allows it, so
  // no look-up ever stops short at a freed slot.
  for (std::size_t j = (i + 1) & mask;; j = (j + 1) & mask) {
    if (!FSlots[j].Component) break;
    const std::size_t home = FSlots[j].Hash & mask;
    // j's entry may fill the hole i when its home is not within (i, j] cyclically
    if (((j - home) & mask) >= ((j - i) & mask)) {
      FSlots[i] = FSlots[j];
      i = j;
    }
  }
  FSlots[i] = TSlot{};
  --FCount;
}

TComponent::TComponent(TComponent* AOwner) {
  if (AOwner) AOwner->InsertComponent(this);
  FConstructing = false;
}

TComponent::~TComponent() {
  Destroying();
  if (FGlobalRoot) RemoveGlobalRoot(this);
  // Both sides of every free-notification link forget each other; the partner hears of the removal.
  while (!FFreeNotifies.empty()) {
    TComponent* partner = FFreeNotifies.back();
    RemoveFreeNotification(partner);
    partner->Notification(this, opRemove);
  }
  DestroyComponents();
  if (FOwner) FOwner->RemoveComponent(this);
}

TComponent::TOwnerState& TComponent::OwnerState() {
  if (!FOwned) FOwned = std::make_unique<TOwnerState>();
  return *FOwned;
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
  return FOwned->Components[static_cast<std::size_t>(i)];
}

int TComponent::GetComponentIndex() const noexcept {
  if (!FOwner) return -1;
  const auto& list = FOwner->FOwned->Components;
  return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

TComponent* TComponent::FindComponent(std::string_view name) const {
  if (name.empty()) return nullptr;
  return FindOwned(name, TNameIndex::Hash(name));
}

TComponent* TComponent::FindOwned(std::string_view Name, std::uint64_t NameHash) const noexcept {
  if (!FOwned) return nullptr;
  if (!FNamesDropped) return FOwned->NameIndex.Find(Name, NameHash);
  for (TComponent* c : FOwned->Components)
    if (c->FNameHash == NameHash && !c->FName.empty() && SameText(c->FName, Name)) return c;
  return nullptr;
}

void TComponent::InsertComponent(TComponent* AComponent) {
  if (!AComponent || AComponent->FOwner == this) return;
  if (!AComponent->FName.empty() && FindOwned(AComponent->FName, AComponent->FNameHash))
    throw EComponentError("A component named " + AComponent->FName + " already exists");
  OwnerState(); // what may raise comes first
  if (AComponent->FOwner) AComponent->FOwner->RemoveComponent(AComponent);
  Insert(AComponent);
  if (FComponentState.Contains(csDesigning)) AComponent->SetDesigning(true);
  Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  if (!AComponent || AComponent->FOwner != this) return;
  if (!IsDestroying()) Notification(AComponent, opRemove);
  Remove(AComponent);
}

void TComponent::ReachChanged(bool) noexcept {
  if (FQuietNotification && FHearing != THearing::Own) {
    if (FHearing == THearing::Unknown && FOwner) {
      auto& pending = FOwner->FOwned->Pending;
      pending.erase(std::remove(pending.begin(), pending.end(), this), pending.end());
    }
    FHearing = THearing::Own;
  }
  if (!FOwner) return;
  const bool known = FHearing != THearing::Unknown;
  const bool owns = Owns();
  const bool hearsInserts = known && (FHearing == THearing::All || owns);
  const bool hearsRemovals = known && (FHearing != THearing::Own || owns || !FFreeNotifies.empty());
  auto place = [this](std::vector<TComponent*>& list, bool& in, bool want) {
    if (in == want) return;
    in = want;
    auto at = std::lower_bound(list.begin(), list.end(), FSeq,
                               [](const TComponent* c, std::uint64_t seq) { return c->FSeq < seq; });
    if (want)
      list.insert(at, this);
    else if (at != list.end() && *at == this)
      list.erase(at);
  };
  place(FOwner->FOwned->InsertListeners, FInInsertListeners, hearsInserts);
  place(FOwner->FOwned->RemoveListeners, FInRemoveListeners, hearsRemovals);
}

void TComponent::ClassifyPending() noexcept {
  if (!FOwned || FOwned->Pending.empty()) return;
  std::vector<TComponent*> pending;
  pending.swap(FOwned->Pending);
  for (TComponent* c : pending) {
    if (c->FConstructing) {
      FOwned->Pending.push_back(c); // its own class is not there yet
      continue;
    }
    if (c->FQuietNotification || typeid(*c) == typeid(TComponent))
      c->FHearing = THearing::Own;
    else
      c->FHearing = c->NotificationInterest() == niRemovals ? THearing::Removals : THearing::All;
    c->ReachChanged();
  }
}

void TComponent::Insert(TComponent* AComponent) {
  TOwnerState& owned = OwnerState();
  const bool named = !AComponent->FName.empty() && !FNamesDropped;
  if (named) owned.NameIndex.Reserve();
  owned.Components.push_back(AComponent);
  if (named) owned.NameIndex.Add(AComponent, AComponent->FNameHash);
  AComponent->FOwner = this;
  AComponent->FSeq = owned.NextSeq++;
  if (AComponent->FHearing == THearing::Unknown && !AComponent->FQuietNotification)
    owned.Pending.push_back(AComponent);
  else
    AComponent->ReachChanged();
  ReachChanged(); // this component may own its first one now
}

void TComponent::Remove(TComponent* AComponent) {
  // Owners remove their components last first, so look from the back.
  TOwnerState& owned = *FOwned; // it owns AComponent
  auto it = std::find(owned.Components.rbegin(), owned.Components.rend(), AComponent);
  if (it != owned.Components.rend()) owned.Components.erase(std::next(it).base());
  if (!AComponent->FName.empty() && !FNamesDropped) owned.NameIndex.Remove(AComponent, AComponent->FNameHash);
  auto drop = [AComponent](std::vector<TComponent*>& list, bool& in) {
    if (!in) return;
    in = false;
    if (list.back() == AComponent) { // the usual case: an owner destroys its components last first
      list.pop_back();
      return;
    }
    auto at = std::lower_bound(list.begin(), list.end(), AComponent->FSeq,
                               [](const TComponent* c, std::uint64_t seq) { return c->FSeq < seq; });
    if (at != list.end() && *at == AComponent) list.erase(at);
  };
  drop(owned.InsertListeners, AComponent->FInInsertListeners);
  drop(owned.RemoveListeners, AComponent->FInRemoveListeners);
  if (AComponent->FHearing == THearing::Unknown)
    owned.Pending.erase(std::remove(owned.Pending.begin(), owned.Pending.end(), AComponent),
                        owned.Pending.end());
  AComponent->FOwner = nullptr;
  ReachChanged(); // this component may own nothing now
}

void TComponent::NotifySiblings(TComponent* AComponent, TOperation Operation) {
  // Only the listeners of the operation are called, in insertion order. Handlers may add or remove
  // components meanwhile: each step looks for the first listener after the last one called, so the
  // ones added during the loop hear of the change too and none is called twice. Components that are
  // being destroyed (all of them, with their owner, or the one removed) are not told.
  ClassifyPending();
  if (!FOwned || IsDestroying()) return;
  const std::vector<TComponent*>& list =
      Operation == opInsert ? FOwned->InsertListeners : FOwned->RemoveListeners;
  std::uint64_t after = 0;
  std::size_t i = 0;
  for (;;) {
    // the hint i is right unless the list changed under the last call
    if (!(i < list.size() && list[i]->FSeq > after && (i == 0 || list[i - 1]->FSeq <= after)))
      i = static_cast<std::size_t>(
          std::upper_bound(list.begin(), list.end(), after,
                           [](std::uint64_t seq, const TComponent* c) { return seq < c->FSeq; }) -
          list.begin());
    if (i >= list.size()) break;
    TComponent* c = list[i++];
    after = c->FSeq;
    if (c != AComponent && !c->FComponentState.Contains(csDestroying)) c->Notification(AComponent, Operation);
  }
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove && AComponent && !FFreeNotifies.empty() && IsFreeNotificationPartner(AComponent))
    RemoveFreeNotification(AComponent);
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
    const std::uint64_t hash = TNameIndex::Hash(NewName);
    TComponent* other = NewName.empty() ? nullptr : FOwner->FindOwned(NewName, hash);
    if (other && other != this) throw EComponentError("A component named " + NewName + " already exists");
    std::string name = NewName; // what may raise comes first: then nothing has changed
    const bool indexed = !FOwner->FNamesDropped;
    TNameIndex& index = FOwner->FOwned->NameIndex;
    if (indexed && !NewName.empty()) index.Reserve();
    if (indexed && !FName.empty()) index.Remove(this, FNameHash);
    FName = std::move(name);
    FNameHash = hash;
    if (indexed && !FName.empty()) index.Add(this, hash);
    return;
  }
  FName = NewName;
  FNameHash = TNameIndex::Hash(FName);
}

void TComponent::SetDesigning(bool Value) {
  SetComponentStateFlag(csDesigning, Value);
  if (FOwned)
    for (TComponent* c : FOwned->Components)
      c->SetDesigning(Value);
}

void TComponent::SetComponentStateFlag(TComponentStateFlag Flag, bool On) noexcept {
  if (On)
    FComponentState.Include(Flag);
  else
    FComponentState.Exclude(Flag);
}

void TComponent::Destroying() noexcept {
  FComponentState.Include(csDestroying);
}

void TComponent::DestroyComponents() {
  // The owner takes each component out of its list before destroying it, last first; siblings that
  // die with it are not told (they answer csDestroying through their owner), which keeps this linear.
  // A component taken out of a list of an owner being destroyed keeps the flag for its own
  // destruction. Such an owner also drops its name index at once rather than one name per component
  // (each of those is a read at a random place in a table as large as the form): until they are gone
  // it finds its components by name in its list.
  if (!FOwned) return;
  const bool destroying = IsDestroying();
  if (destroying && !FNamesDropped) {
    FOwned->NameIndex = TNameIndex();
    FNamesDropped = true;
  }
  while (!FOwned->Components.empty()) {
    TComponent* c = FOwned->Components.back();
    if (destroying) c->FComponentState.Include(csDestroying);
    Remove(c);
    delete c;
  }
}

void TComponent::FreeNotification(TComponent* AComponent) {
  if (!AComponent || AComponent == this) return;
  if (!IsFreeNotificationPartner(AComponent)) {
    // room on both sides first (growing as push_back would): a link is always in both lists
    auto room = [](std::vector<TComponent*>& list) {
      if (list.size() == list.capacity()) list.reserve(list.empty() ? 4 : list.size() * 2);
    };
    room(FFreeNotifies);
    room(AComponent->FFreeNotifies);
    FFreeNotifies.push_back(AComponent);
    AComponent->FFreeNotifies.push_back(this);
    ReachChanged();
    AComponent->ReachChanged();
  }
}

bool TComponent::IsFreeNotificationPartner(const TComponent* AComponent) const noexcept {
  // Each link is in both lists: the shorter one says (a parent of many components asks the one that
  // goes, which has a partner or two).
  const auto& mine = FFreeNotifies;
  const auto& theirs = AComponent->FFreeNotifies;
  if (mine.size() <= theirs.size()) return std::find(mine.rbegin(), mine.rend(), AComponent) != mine.rend();
  return std::find(theirs.rbegin(), theirs.rend(), this) != theirs.rend();
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  if (!AComponent) return;
  // A link is in each list once; the newest links are looked at first, as components usually go in
  // the reverse order of their making.
  auto drop = [](TComponent* from, TComponent* c) {
    auto& list = from->FFreeNotifies;
    auto it = std::find(list.rbegin(), list.rend(), c);
    if (it != list.rend()) list.erase(std::next(it).base());
    from->ReachChanged();
  };
  drop(this, AComponent);
  drop(AComponent, this);
}

void TComponent::RegisterMethod(std::string_view Name, const TMethod& Method) {
  auto& methods = OwnerState().Methods;
  for (auto& entry : methods)
    if (SameText(entry.first, Name)) {
      entry.second = Method;
      return;
    }
  methods.emplace_back(std::string(Name), Method);
}

TMethod TComponent::MethodAddress(std::string_view Name) const {
  if (FOwned)
    for (const auto& entry : FOwned->Methods)
      if (SameText(entry.first, Name)) return entry.second;
  return {};
}

std::string TComponent::MethodName(const TMethod& Method) const {
  if (!Method.Assigned() || !FOwned) return {};
  for (const auto& entry : FOwned->Methods)
    if (entry.second == Method) return entry.first;
  return {};
}

} // namespace officecomp
