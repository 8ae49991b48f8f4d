// Components for the framework tests: a journal of notifications, Loaded calls and destructions, a
// count of live test components, a class with a published property of every kind, and a root that
// registers its handlers by name.
#pragma once

#include <string>
#include <vector>

#include "officecomp/framework/Filer.h"
#include "officecomp/framework/TypeInfo.h"

namespace officecomp::test {

// Gives the framework tests components whose life can be followed from outside. Construction and
// destruction move one shared counter, while destruction, Loaded and, on request, notifications
// append lines to one shared list; both live for the whole program, so entries stay until a test
// removes them. Published values pass through plain getters and setters, and a virtual
// GetClassInfo leads from an instance to the metadata of its own class. The form adds handlers
// that are looked up by name and bound to one instance.
inline std::vector<std::string>& Journal() {
  static std::vector<std::string> lines;
  return lines;
}
inline int& LiveCount() {
  static int count = 0;
  return count;
}

class TTestComponent : public TComponent {
public:
  explicit TTestComponent(TComponent* AOwner) : TComponent(AOwner) { ++LiveCount(); }
  ~TTestComponent() override {
    // The name is read here because the TComponent part is still alive in this body; members of
    // derived classes are already gone.
    Journal().push_back("destroy " + GetName());
    --LiveCount();
  }
  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }

  std::int32_t GetLevel() const { return FLevel; }
  void SetLevel(std::int32_t v) { FLevel = v; }

  bool RecordNotifications = false;
  TComponentState StateInLoaded;

protected:
  // The base class acts first, then a line such as "Root hears insert Child" is added. An
  // operation other than opInsert is written as a remove, and AComponent must not be null while
  // recording is on.
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (RecordNotifications)
      Journal().push_back(GetName() + (Operation == opInsert ? " hears insert " : " hears remove ") +
                          AComponent->GetName());
  }
  void Loaded() override {
    // Taken before the inherited call, so a change that TComponent::Loaded makes to the state does
    // not show in the copy.
    StateInLoaded = ComponentState();
    TComponent::Loaded();
    Journal().push_back("loaded " + GetName());
  }

private:
  std::int32_t FLevel = 0;
};

using THandler = TMethodRef<void(std::int32_t Value, HRESULT& ReturnValue)>;

// One published property of every kind, a stored-false and a stored-predicate property, and one
// DefineProperties entry ("Extra_", written when ExtraText is not empty).
class TAllKinds : public TTestComponent {
public:
  using TTestComponent::TTestComponent;
  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }

  std::int32_t GetInt() const { return FInt; }
  void SetInt(std::int32_t v) { FInt = v; }
  TOleEnum GetEnum() const { return FEnum; }
  void SetEnum(TOleEnum v) { FEnum = v; }
  std::uint8_t GetSmall() const { return FSmall; }
  void SetSmall(std::uint8_t v) { FSmall = v; }
  bool GetFlag() const { return FFlag; }
  void SetFlag(bool v) { FFlag = v; }
  WordBool GetWordFlag() const { return FWordFlag; }
  void SetWordFlag(WordBool v) { FWordFlag = v; }
  double GetRatio() const { return FRatio; }
  void SetRatio(double v) { FRatio = v; }
  const std::string& GetText() const { return FText; }
  void SetText(const std::string& v) { FText = v; }
  const WideString& GetWide() const { return FWide; }
  void SetWide(const WideString& v) { FWide = v; }
  const OleVariant& GetValue() const { return FValue; }
  void SetValue(const OleVariant& v) { FValue = v; }
  TAllKinds* GetPeer() const { return FPeer; }
  void SetPeer(TAllKinds* v) { FPeer = v; }
  THandler GetOnEvent() const { return FOnEvent; }
  void SetOnEvent(THandler v) { FOnEvent = std::move(v); }
  const WideString& GetSecret() const { return FSecret; }
  void SetSecret(const WideString& v) { FSecret = v; }
  std::int32_t GetMode() const { return FMode; }
  void SetMode(std::int32_t v) { FMode = v; }
  // Zero and negative modes are not stored: 2 gives true, 0 and -1 give false.
  bool IsModeStored() const { return FMode > 0; }

  std::string ExtraText;
  std::string PeerNameInLoaded;

protected:
  void DefineProperties(TFiler& Filer) override {
    TTestComponent::DefineProperties(Filer);
    // The last argument is worked out on every call, so whether the entry is written depends on
    // ExtraText at that moment. Both lambdas use this object and must not outlive it.
    Filer.DefineProperty(
        "Extra_", [this](TReader& r) { ExtraText = r.ReadString(); },
        [this](TWriter& w) { w.WriteString(ExtraText); }, !ExtraText.empty());
  }
  void Loaded() override {
    // Read before the inherited Loaded, so it shows whether the reference to the peer was already
    // set when loading ended.
    PeerNameInLoaded = FPeer ? FPeer->GetName() : "(none)";
    TTestComponent::Loaded();
  }

private:
  std::int32_t FInt = 0;
  // Held unsigned, -4105 becomes 4294963191; the published default has to agree with this start
  // value.
  TOleEnum FEnum = static_cast<TOleEnum>(-4105);
  std::uint8_t FSmall = 0;
  bool FFlag = false;
  WordBool FWordFlag = WordTrue;
  double FRatio = 0.0;
  std::string FText;
  WideString FWide;
  OleVariant FValue;
  // Not owned: the setter only copies the pointer.
  TAllKinds* FPeer = nullptr;
  THandler FOnEvent;
  WideString FSecret;
  std::int32_t FMode = 0;
};

// A root (form) with two handlers in its method table.
class TTestForm : public TTestComponent {
public:
  explicit TTestForm(TComponent* AOwner) : TTestComponent(AOwner) {
    RegisterMethod("ItemChanged", MethodOf<&TTestForm::ItemChanged>(this));
    RegisterMethod("ItemReset", MethodOf<&TTestForm::ItemReset>(this));
  }
  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }

  void ItemChanged(std::int32_t Value, HRESULT& ReturnValue) {
    LastValue = Value;
    // Differs from the S_OK a caller usually starts with, so a caller can see that the handler
    // ran.
    ReturnValue = S_FALSE;
  }
  void ItemReset(std::int32_t, HRESULT&) { LastValue = 0; }
  // Starts at -1 because a reset stores 0, which keeps "never called" apart from "reset".
  std::int32_t LastValue = -1;
};

// An abstract class: metadata without a factory.
class TAbstractThing : public TTestComponent {
public:
  using TTestComponent::TTestComponent;
  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }
};

// Registers the classes above (idempotent).
void RegisterTestClasses();

} // namespace officecomp::test
