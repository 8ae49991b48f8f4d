// TComponent: the framework's component. An owner destroys the components it owns (last inserted
// first); names are identifiers unique among an owner's components; the owner's components hear of
// each other's insertion and removal, components of other owners through FreeNotification; state flags
// tell a component that it is being read, written, loaded, designed or destroyed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "officecomp/base/SysUtils.h"
#include "officecomp/framework/Exceptions.h"
#include "officecomp/framework/Method.h"
#include "officecomp/framework/Set.h"

namespace officecomp {

struct TClassInfo;
class TFiler;
class TReader;
class TWriter;

enum TComponentStateFlag : std::uint8_t {
  csLoading,    // between the start of a read and Loaded
  csReading,    // while the reader sets the component's properties
  csWriting,    // while the writer reads the component's properties
  csDestroying, // from the start of destruction; the owned components, at any depth, answer it too
  csDesigning,  // the component lives in the form designer
  csAncestor,
  csInline,
};
using TComponentState = TSet<TComponentStateFlag>;

enum class TOperation { opInsert, opRemove };
using enum TOperation;

// What a class's Notification acts on: every notification (the default), or removals only.
enum class TNotificationInterest : std::uint8_t { niAll, niRemovals };
using enum TNotificationInterest;

// True for a non-empty ASCII identifier: a letter or '_' first, then letters, digits and '_'.
bool IsValidIdent(std::string_view name) noexcept;

class TComponent {
public:
  // Inserts the new component into AOwner's components (AOwner may be null).
  explicit TComponent(TComponent* AOwner);
  // Destroys the owned components (last first), tells free-notification partners, leaves the owner.
  virtual ~TComponent();
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  // The metadata of TComponent (properties Name, not stored, and Tag, default 0) and of the dynamic
  // class. Every class with metadata of its own overrides GetClassInfo.
  static const TClassInfo& ClassInfo();
  virtual const TClassInfo& GetClassInfo() const;
  std::string_view ClassName() const;

  TComponent* GetOwner() const noexcept { return FOwner; }
  int ComponentCount() const noexcept { return FOwned ? static_cast<int>(FOwned->Components.size()) : 0; }
  // The i-th owned component in insertion order; raises EComponentError outside 0..ComponentCount()-1.
  TComponent* Components(int i) const;
  // This component's index in its owner's list, -1 without owner.
  int GetComponentIndex() const noexcept;
  // The owned component of that name (case-insensitive), nullptr when none or when name is empty.
  TComponent* FindComponent(std::string_view name) const;
  // Moves AComponent from its current owner (if any) to this one. Raises EComponentError when
  // AComponent's name is taken here; then nothing changes.
  void InsertComponent(TComponent* AComponent);
  // Takes AComponent out of this component's list; it then has no owner.
  void RemoveComponent(TComponent* AComponent);

  const std::string& GetName() const noexcept { return FName; }
  // Raises EComponentError "'X' is not a valid component name" or "A component named X already
  // exists" (another component of the same owner, compared case-insensitively); the name stays.
  virtual void SetName(const std::string& NewName);
  std::int32_t GetTag() const noexcept { return FTag; }
  void SetTag(std::int32_t Value) noexcept { FTag = Value; }

  // The state flags: csDestroying also while an owner further up is being destroyed.
  TComponentState ComponentState() const noexcept {
    TComponentState state = FComponentState;
    if (FOwner && !state.Contains(csDestroying) && FOwner->IsDestroying()) state.Include(csDestroying);
    return state;
  }
  // For hosts, designers and tests: sets or clears csDesigning on this component and everything it
  // owns, recursively.
  void SetDesigning(bool Value);

  // AComponent (of any owner) hears opRemove when this component is destroyed, and the other way
  // round; both forget each other when either dies. Null is ignored.
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);

  // The root's method table: handlers streamed by name. Registering a taken name replaces its entry.
  // MethodAddress gives an unassigned method for an unknown name; MethodName an empty text for a
  // method that is not in the table.
  void RegisterMethod(std::string_view Name, const TMethod& Method);
  template <class Sig> void RegisterMethod(std::string_view Name, const TMethodRef<Sig>& Method) {
    RegisterMethod(Name, Method.GetMethod());
  }
  TMethod MethodAddress(std::string_view Name) const;
  std::string MethodName(const TMethod& Method) const;

  // Destroys every owned component, last first.
  void DestroyComponents();
  // Marks this component as being destroyed; everything it owns answers so too from then on (their
  // ComponentState asks up the owners, so destroying a form needs no pass over it to mark them).
  void Destroying() noexcept;

protected:
  // Called on every component of the same owner (and on the owner) when a component is inserted into
  // or removed from that owner, and on free-notification partners with opRemove when they die.
  virtual void Notification(TComponent* AComponent, TOperation Operation);
  // What this class's Notification acts on. An override that acts on opRemove only, and passes every
  // call on to its base, answers niRemovals: insertions then pass the component by while it owns
  // nothing, which keeps building and reading a form of many such components linear. A class that
  // overrides Notification again answers again. The framework asks once, at the first notification
  // of the owner after the component's construction; a class that keeps TComponent's Notification
  // needs no answer (exact TComponents and components made by their class factory are known).
  virtual TNotificationInterest NotificationInterest() const noexcept { return niAll; }
  // Called once after the reader has set all properties and references of the whole form.
  virtual void Loaded();
  // Declares extra form-file entries (TFiler::DefineProperty); the base declares none.
  virtual void DefineProperties(TFiler& Filer);

  void SetComponentStateFlag(TComponentStateFlag Flag, bool On) noexcept;

private:
  friend class TReader;
  friend class TWriter;
  friend void AddGlobalRoot(TComponent* Root);
  friend void RemoveGlobalRoot(TComponent* Root) noexcept;
  template <class T> friend TComponent* CreateComponentOf(TComponent* AOwner);

  // True when T, or a class between it and TComponent, declares Notification (an override we cannot
  // see into, so it must hear everything).
  template <class T> static constexpr bool OverridesNotification() noexcept {
    if constexpr (requires { &T::Notification; })
      return !std::is_same_v<decltype(&T::Notification), decltype(&TComponent::Notification)>;
    else
      return true; // declared again and not accessible from here
  }

  // Whether this component or an owner further up is being destroyed.
  bool IsDestroying() const noexcept {
    for (const TComponent* c = this; c; c = c->FOwner)
      if (c->FComponentState.Contains(csDestroying)) return true;
    return false;
  }

  // What a component's Notification is known to act on: not yet asked (its class is known only once
  // it is constructed), TComponent's own (it passes notifications on and drops free-notification
  // links, nothing else), removals only, everything.
  enum class THearing : std::uint8_t { Unknown, Own, Removals, All };

  // A component whose Notification is TComponent's own and that owns nothing and has no
  // free-notification partners: a notification could change nothing in it.
  bool IsInert() const noexcept {
    return (FQuietNotification || FHearing == THearing::Own) && !Owns() && FFreeNotifies.empty();
  }
  bool Owns() const noexcept { return FOwned && !FOwned->Components.empty(); }
  // After this component's hearing, components or free-notification partners changed: brings its
  // place in its owner's listener lists up to date (the argument is not needed any more).
  void ReachChanged(bool WasInert = false) noexcept;
  // Asks the pending components their hearing (those still in TComponent's constructor wait).
  void ClassifyPending() noexcept;
  void Insert(TComponent* AComponent);
  void Remove(TComponent* AComponent);
  void NotifySiblings(TComponent* AComponent, TOperation Operation);
  // The owned component of that name and hash: from the name index, or from the list once the index
  // is dropped.
  TComponent* FindOwned(std::string_view Name, std::uint64_t NameHash) const noexcept;
  // Whether this component and AComponent are linked by FreeNotification.
  bool IsFreeNotificationPartner(const TComponent* AComponent) const noexcept;

  // The owned components by name, compared case-insensitively: open addressing over the names'
  // hashes, one slot of hash and component per named component (the name is the component's own), so
  // a look-up reads one or two cache lines and a name costs no allocation of its own.
  class TNameIndex {
  public:
    static std::uint64_t Hash(std::string_view Name) noexcept;
    // The component of that name, null when none.
    TComponent* Find(std::string_view Name, std::uint64_t NameHash) const noexcept;
    // Makes room for one more entry (may raise); Add after it cannot fail.
    void Reserve();
    // Adds C under the hash of its name (C's name may be set just after).
    void Add(TComponent* C, std::uint64_t NameHash) noexcept;
    // Removes C, found by the hash of the name it was added under.
    void Remove(const TComponent* C, std::uint64_t NameHash) noexcept;

  private:
    struct TSlot {
      std::uint64_t Hash = 0;
      TComponent* Component = nullptr; // null: free
    };
    std::vector<TSlot> FSlots; // a power of two in size, at most two thirds used
    std::size_t FCount = 0;
  };

  // What only an owner needs (and a root its method table), made with its first component or method:
  // a component that owns nothing is less than half the size for it, and destroying a form of many
  // such reads that much less memory.
  struct TOwnerState {
    std::vector<TComponent*> Components;
    TNameIndex NameIndex;
    // An owner tells of an insertion only the owned components that listen for insertions or own
    // components of their own, and of a removal only those that can act on one (listeners, owners,
    // free-notification partners); both lists are kept in insertion order (FSeq), so a notification
    // costs one call per listener and building a form of components that do not listen is linear.
    std::vector<TComponent*> InsertListeners;
    std::vector<TComponent*> RemoveListeners;
    std::vector<TComponent*> Pending; // owned components whose hearing is not known yet
    std::vector<std::pair<std::string, TMethod>> Methods;
    std::uint64_t NextSeq = 1;
  };
  // The owner state, made when missing (may raise).
  TOwnerState& OwnerState();

  TComponent* FOwner = nullptr;
  std::string FName;
  std::uint64_t FNameHash = 0; // TNameIndex::Hash(FName): an owner finds and drops the name without it
  std::int32_t FTag = 0;
  TComponentState FComponentState;
  // Set for components made through CreateComponentOf<T> of a class that does not override
  // Notification.
  bool FQuietNotification = false;
  bool FConstructing = true; // within TComponent's constructor: the class is not known yet
  THearing FHearing = THearing::Unknown;
  bool FInInsertListeners = false; // in the owner's lists of listeners
  bool FInRemoveListeners = false;
  bool FNamesDropped =
      false;                // destroying its components: the name index is gone, names are found in the list
  bool FGlobalRoot = false; // in the list of AddGlobalRoot
  std::uint64_t FSeq = 0;   // this component's place among its owner's components
  std::vector<TComponent*> FFreeNotifies;
  std::unique_ptr<TOwnerState> FOwned; // null until the component owns one or has a method table
};

} // namespace officecomp
