// The designer's services the property editors use: the form's components by class and by name, the
// selection, and the notice that the form changed; TFormDesigner provides them for one form (a root
// component and the components it owns). Editors set a value as if the user typed it through their
// own SetValue, which is what the property grid calls with the typed or picked text.
//
// Components may be destroyed while an editor runs (an event handler called during an activation may
// destroy any component): the form designer forgets a destroyed component at once, so the selection
// and the lookups never hand one out.
#pragma once

#include "officecomp/designer/PropertyEditors.h"
#include "officecomp/framework/Component.h"
#include "officecomp/framework/TypeInfo.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace officecomp {

class IDesigner {
public:
  virtual ~IDesigner() = default;
  // The form being designed.
  virtual TComponent* GetRoot() const = 0;
  // Calls Proc with the name of each of the form's components whose class is Class or descends from
  // it, in the form's order. The names are gathered first: Proc may change the form.
  virtual void GetComponentNames(const TClassInfo& Class, const TGetStrProc& Proc) = 0;
  // The form's component of that name (case-insensitive), the form itself by its own name; null when
  // none.
  virtual TComponent* GetComponent(std::string_view Name) = 0;
  // The name a reference to Component is shown by: its name, "Owner.Name" for a component of another
  // form, empty for none.
  virtual std::string GetComponentName(TComponent* Component) = 0;
  // The selected components, the first selected first.
  virtual std::vector<TComponent*> GetSelections() = 0;
  // The form changed (a property was set through an editor).
  virtual void Modified() = 0;
};

// Tells whether components are still alive: watches them through FreeNotification and forgets each
// one destroyed. For code that calls out (activates a component) and then touches components again.
class TComponentWatch {
public:
  TComponentWatch();
  ~TComponentWatch();
  TComponentWatch(const TComponentWatch&) = delete;
  TComponentWatch& operator=(const TComponentWatch&) = delete;
  void Watch(TComponent* Component);
  bool Alive(const TComponent* Component) const noexcept;
  // Called with each watched component as it is destroyed.
  void SetOnDestroyed(std::function<void(TComponent*)> Handler) { FOnDestroyed = std::move(Handler); }

private:
  class TListener;
  std::unique_ptr<TListener> FListener;
  std::function<void(TComponent*)> FOnDestroyed;
};

// The designer of one form. Sets csDesigning on the root (and so on everything it owns and will own)
// when created.
class TFormDesigner : public IDesigner {
public:
  explicit TFormDesigner(TComponent* Root);
  ~TFormDesigner() override;
  TFormDesigner(const TFormDesigner&) = delete;
  TFormDesigner& operator=(const TFormDesigner&) = delete;

  TComponent* GetRoot() const override;
  void GetComponentNames(const TClassInfo& Class, const TGetStrProc& Proc) override;
  TComponent* GetComponent(std::string_view Name) override;
  std::string GetComponentName(TComponent* Component) override;
  std::vector<TComponent*> GetSelections() override;
  void Modified() override;

  // Replaces the selection (null entries and components already selected are skipped).
  void SetSelections(const std::vector<TComponent*>& Components);
  void Select(TComponent* Component) { SetSelections({Component}); }
  // How many times Modified was called; OnModified is called each time.
  std::int64_t ModifiedCount() const noexcept { return FModifiedCount; }
  void SetOnModified(std::function<void()> Handler) { FOnModified = std::move(Handler); }

private:
  TComponentWatch FWatch; // hears of the root's and the selected components' destruction
  TComponent* FRoot;
  std::vector<TComponent*> FSelection;
  std::int64_t FModifiedCount = 0;
  std::function<void()> FOnModified;
};

// ---- Editors for a selection ---------------------------------------------------------------------

// One property of a selection with the editor the registry picked for it.
struct TPropertyEditorItem {
  const TPropInfo* PropInfo = nullptr;
  const TPropertyEditorClass* EditorClass = nullptr;
  std::unique_ptr<TPropertyEditor> Editor;
};

// The editors for the published properties of Components (the designer's selection when empty), in
// published order: a property is listed when every component has a property of that name and kind
// and the registry picks the same editor class for each; with several components, only editors whose
// attributes include paMultiSelect. Each editor has one entry per component, initialised.
std::vector<TPropertyEditorItem> GetComponentProperties(IDesigner& Designer,
                                                        std::vector<TComponent*> Components = {});

// The editor the registry picks for one property of one component, with its single entry set and
// initialised. Raises EPropertyError "Property <Name> does not exist" for a name the class does not
// publish.
TPropertyEditorItem GetPropertyEditor(IDesigner& Designer, TComponent* Component, std::string_view Name);

} // namespace officecomp
