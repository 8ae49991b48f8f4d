// The creator classes, all 39 of them, against a small fake class registered with the runtime: each
// creates its own class and returns its default interface, keeps no reference of its own on any path,
// releases an object that lacks the default interface before refusing it, passes the machine name on as
// given and lets the runtime's errors through unchanged. The creators' own code is one template; the
// tests run over a table of them, so that their bodies compile once.
#include "officecomp/automation/ClassRegistry.h"
#include "officecomp/automation/ComObject.h"
#include "officecomp/automation/Dispatch.h"
#include "officecomp/bindings/Bindings.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace {

using namespace officecomp;

struct CreatorRow {
  const char* Library;
  const char* Creator;
  // The address of the library's constant, by which RowOf finds the row; ClassValue holds the
  // expected identifier separately, so that a wrong constant shows up.
  const CLSID* ClassId;
  CLSID ClassValue;
  const IID* InterfaceId;
  IID InterfaceValue;
};

// Every creator with the class it creates and the default interface it returns, as published.
// clang-format off
const CreatorRow kCreators[] = {
    {"Office", "CoCommandBars", &Office::CLASS_CommandBars, MakeGUID("{55F88893-7708-11D1-ACEB-006008961DA5}"), &Office::IID__CommandBars, MakeGUID("{000C0302-0000-0000-C000-000000000046}")},
    {"Office", "CoCommandBarComboBox", &Office::CLASS_CommandBarComboBox, MakeGUID("{55F88897-7708-11D1-ACEB-006008961DA5}"), &Office::IID__CommandBarComboBox, MakeGUID("{000C030C-0000-0000-C000-000000000046}")},
    {"Office", "CoCommandBarButton", &Office::CLASS_CommandBarButton, MakeGUID("{55F88891-7708-11D1-ACEB-006008961DA5}"), &Office::IID__CommandBarButton, MakeGUID("{000C030E-0000-0000-C000-000000000046}")},
    {"Office", "CoMsoEnvelope", &Office::CLASS_MsoEnvelope, MakeGUID("{0006F01A-0000-0000-C000-000000000046}"), &Office::IID_IMsoEnvelopeVB, MakeGUID("{000672AC-0000-0000-C000-000000000046}")},
    {"Office", "CoCustomXMLSchemaCollection", &Office::CLASS_CustomXMLSchemaCollection, MakeGUID("{000CDB0D-0000-0000-C000-000000000046}"), &Office::IID__CustomXMLSchemaCollection, MakeGUID("{000CDB02-0000-0000-C000-000000000046}")},
    {"Office", "CoCustomXMLPart", &Office::CLASS_CustomXMLPart, MakeGUID("{000CDB08-0000-0000-C000-000000000046}"), &Office::IID__CustomXMLPart, MakeGUID("{000CDB05-0000-0000-C000-000000000046}")},
    {"Office", "CoCustomXMLParts", &Office::CLASS_CustomXMLParts, MakeGUID("{000CDB0C-0000-0000-C000-000000000046}"), &Office::IID__CustomXMLParts, MakeGUID("{000CDB09-0000-0000-C000-000000000046}")},
    {"Office", "CoCustomTaskPane", &Office::CLASS_CustomTaskPane, MakeGUID("{C5771BE5-A188-466B-AB31-00A6A32B1B1C}"), &Office::IID__CustomTaskPane, MakeGUID("{000C033B-0000-0000-C000-000000000046}")},
    {"Vbide", "CoWindows", &Vbide::CLASS_Windows, MakeGUID("{0002E185-0000-0000-C000-000000000046}"), &Vbide::IID__Windows, MakeGUID("{F57B7ED0-D8AB-11D1-85DF-00C04F98F42C}")},
    {"Vbide", "CoLinkedWindows", &Vbide::CLASS_LinkedWindows, MakeGUID("{0002E187-0000-0000-C000-000000000046}"), &Vbide::IID__LinkedWindows, MakeGUID("{0002E16C-0000-0000-C000-000000000046}")},
    {"Vbide", "CoReferencesEvents", &Vbide::CLASS_ReferencesEvents, MakeGUID("{0002E119-0000-0000-C000-000000000046}"), &Vbide::IID__ReferencesEvents, MakeGUID("{0002E11A-0000-0000-C000-000000000046}")},
    {"Vbide", "CoCommandBarEvents", &Vbide::CLASS_CommandBarEvents, MakeGUID("{0002E132-0000-0000-C000-000000000046}"), &Vbide::IID__CommandBarControlEvents, MakeGUID("{0002E130-0000-0000-C000-000000000046}")},
    {"Vbide", "CoProjectTemplate", &Vbide::CLASS_ProjectTemplate, MakeGUID("{32CDF9E0-1602-11CE-BFDC-08002B2B8CDA}"), &Vbide::IID__ProjectTemplate, MakeGUID("{0002E159-0000-0000-C000-000000000046}")},
    {"Vbide", "CoVBProject", &Vbide::CLASS_VBProject, MakeGUID("{0002E169-0000-0000-C000-000000000046}"), &Vbide::IID__VBProject, MakeGUID("{EEE00915-E393-11D1-BB03-00C04FB6C4A6}")},
    {"Vbide", "CoVBProjects", &Vbide::CLASS_VBProjects, MakeGUID("{0002E101-0000-0000-C000-000000000046}"), &Vbide::IID__VBProjects, MakeGUID("{EEE00919-E393-11D1-BB03-00C04FB6C4A6}")},
    {"Vbide", "CoComponents", &Vbide::CLASS_Components, MakeGUID("{BE39F3D6-1B13-11D0-887F-00A0C90F2744}"), &Vbide::IID__Components, MakeGUID("{0002E161-0000-0000-C000-000000000046}")},
    {"Vbide", "CoVBComponents", &Vbide::CLASS_VBComponents, MakeGUID("{BE39F3D7-1B13-11D0-887F-00A0C90F2744}"), &Vbide::IID__VBComponents, MakeGUID("{EEE0091C-E393-11D1-BB03-00C04FB6C4A6}")},
    {"Vbide", "CoComponent", &Vbide::CLASS_Component, MakeGUID("{BE39F3D8-1B13-11D0-887F-00A0C90F2744}"), &Vbide::IID__Component, MakeGUID("{0002E163-0000-0000-C000-000000000046}")},
    {"Vbide", "CoVBComponent", &Vbide::CLASS_VBComponent, MakeGUID("{BE39F3DA-1B13-11D0-887F-00A0C90F2744}"), &Vbide::IID__VBComponent, MakeGUID("{EEE00921-E393-11D1-BB03-00C04FB6C4A6}")},
    {"Vbide", "CoProperties", &Vbide::CLASS_Properties, MakeGUID("{0002E18B-0000-0000-C000-000000000046}"), &Vbide::IID__Properties, MakeGUID("{0002E188-0000-0000-C000-000000000046}")},
    {"Vbide", "CoAddins", &Vbide::CLASS_Addins, MakeGUID("{DA936B63-AC8B-11D1-B6E5-00A0C90F2744}"), &Vbide::IID__AddIns, MakeGUID("{DA936B62-AC8B-11D1-B6E5-00A0C90F2744}")},
    {"Vbide", "CoCodeModule", &Vbide::CLASS_CodeModule, MakeGUID("{0002E170-0000-0000-C000-000000000046}"), &Vbide::IID__CodeModule, MakeGUID("{0002E16E-0000-0000-C000-000000000046}")},
    {"Vbide", "CoCodePanes", &Vbide::CLASS_CodePanes, MakeGUID("{0002E174-0000-0000-C000-000000000046}"), &Vbide::IID__CodePanes, MakeGUID("{0002E172-0000-0000-C000-000000000046}")},
    {"Vbide", "CoCodePane", &Vbide::CLASS_CodePane, MakeGUID("{0002E178-0000-0000-C000-000000000046}"), &Vbide::IID__CodePane, MakeGUID("{0002E176-0000-0000-C000-000000000046}")},
    {"Vbide", "CoReferences", &Vbide::CLASS_References, MakeGUID("{0002E17C-0000-0000-C000-000000000046}"), &Vbide::IID__References, MakeGUID("{0002E17A-0000-0000-C000-000000000046}")},
    {"Excel", "CoExcelQueryTable", &Excel::CLASS_ExcelQueryTable, MakeGUID("{59191DA1-EA47-11CE-A51F-00AA0061507F}"), &Excel::DIID__QueryTable, MakeGUID("{00024428-0000-0000-C000-000000000046}")},
    {"Excel", "CoExcelApplication", &Excel::CLASS_ExcelApplication, MakeGUID("{00024500-0000-0000-C000-000000000046}"), &Excel::IID__Application, MakeGUID("{000208D5-0000-0000-C000-000000000046}")},
    {"Excel", "CoExcelChart", &Excel::CLASS_ExcelChart, MakeGUID("{00020821-0000-0000-C000-000000000046}"), &Excel::IID__Chart, MakeGUID("{000208D6-0000-0000-C000-000000000046}")},
    {"Excel", "CoExcelWorksheet", &Excel::CLASS_ExcelWorksheet, MakeGUID("{00020820-0000-0000-C000-000000000046}"), &Excel::IID__Worksheet, MakeGUID("{000208D8-0000-0000-C000-000000000046}")},
    {"Excel", "CoExcelGlobal", &Excel::CLASS_ExcelGlobal, MakeGUID("{00020812-0000-0000-C000-000000000046}"), &Excel::IID__Global, MakeGUID("{000208D9-0000-0000-C000-000000000046}")},
    {"Excel", "CoExcelWorkbook", &Excel::CLASS_ExcelWorkbook, MakeGUID("{00020819-0000-0000-C000-000000000046}"), &Excel::IID__Workbook, MakeGUID("{000208DA-0000-0000-C000-000000000046}")},
    {"Excel", "CoExcelOLEObject", &Excel::CLASS_ExcelOLEObject, MakeGUID("{00020818-0000-0000-C000-000000000046}"), &Excel::DIID__OLEObject, MakeGUID("{000208A2-0000-0000-C000-000000000046}")},
    {"Word", "CoWordGlobal", &Word::CLASS_WordGlobal, MakeGUID("{000209F0-0000-0000-C000-000000000046}"), &Word::IID__Global, MakeGUID("{000209B9-0000-0000-C000-000000000046}")},
    {"Word", "CoWordFont", &Word::CLASS_WordFont, MakeGUID("{000209F5-0000-0000-C000-000000000046}"), &Word::IID__Font, MakeGUID("{00020952-0000-0000-C000-000000000046}")},
    {"Word", "CoWordParagraphFormat", &Word::CLASS_WordParagraphFormat, MakeGUID("{000209F4-0000-0000-C000-000000000046}"), &Word::IID__ParagraphFormat, MakeGUID("{00020953-0000-0000-C000-000000000046}")},
    {"Word", "CoWordOLEControl", &Word::CLASS_WordOLEControl, MakeGUID("{000209F2-0000-0000-C000-000000000046}"), &Word::IID__OLEControl, MakeGUID("{000209A4-0000-0000-C000-000000000046}")},
    {"Word", "CoWordLetterContent", &Word::CLASS_WordLetterContent, MakeGUID("{000209F1-0000-0000-C000-000000000046}"), &Word::IID__LetterContent, MakeGUID("{000209A1-0000-0000-C000-000000000046}")},
    {"Word", "CoWordApplication", &Word::CLASS_WordApplication, MakeGUID("{000209FF-0000-0000-C000-000000000046}"), &Word::IID__Application, MakeGUID("{00020970-0000-0000-C000-000000000046}")},
    {"Word", "CoWordDocument", &Word::CLASS_WordDocument, MakeGUID("{00020906-0000-0000-C000-000000000046}"), &Word::IID__Document, MakeGUID("{0002096B-0000-0000-C000-000000000046}")},
};
// clang-format on

template <class Co> const CreatorRow* RowOf() {
  // Compares addresses, not values: a creator tied to some other constant finds no row even if the
  // identifiers are equal.
  for (const CreatorRow& r : kCreators)
    if (r.ClassId == &Co::ClassId) return &r;
  // A null row is not an error yet. It gives the test an "unlisted" name and then fails the tests
  // that look at Row.
  return nullptr;
}

// ---- Fakes ------------------------------------------------------------------------------------------

int gLiveFakes = 0;

// A fake object answering IUnknown, IDispatch and one more identifier (as the default interface, which
// is a dispatch interface with nothing virtual of its own); counts the live ones.
class TFake final : public TDispatchObject<IDispatch> {
public:
  // Keeps the pointer, not a copy, so the identifier must outlive the fake; the tests pass the
  // libraries' constants. With null the fake has no default interface to offer, which is how the
  // refusal tests get their object.
  explicit TFake(const IID* answers = nullptr) : FAnswers(answers) { ++gLiveFakes; }
  ~TFake() override { --gLiveFakes; }

  HRESULT OFFICECOMP_STDCALL GetIDsOfNames(const IID&, OleNameList, std::uint32_t, LCID, DISPID*) override {
    // The tests only create, query and release objects, so neither dispatch method needs to do
    // anything.
    return E_NOTIMPL;
  }
  HRESULT OFFICECOMP_STDCALL Invoke(DISPID, const IID&, LCID, std::uint16_t, DISPPARAMS*, VARIANT*,
                                    EXCEPINFO*, std::uint32_t*) override {
    return E_NOTIMPL;
  }

protected:
  void* DoQueryInterface(const IID& riid) noexcept override {
    // Null means the interface is not supported. Otherwise the answer is the object's IDispatch
    // pointer, the same one that ExpectTheDefaultInterfaceOnly compares with the creator's result.
    return FAnswers && IsEqualGUID(riid, *FAnswers) ? static_cast<IDispatch*>(this) : nullptr;
  }

private:
  const IID* FAnswers;
};

// One registered factory: how often it was asked for an object, and the last object it made.
struct FactoryLog {
  int Calls = 0;
  // Not a counted reference, so it doesn't disturb the reference count under test; it dangles once
  // the object has been released.
  TFake* Last = nullptr;
};

const WideString kServer = u"\u00DCberserver"; // reached through the UTF-8 name below
// The literal is in two parts because b and e are hex digits and would be read as part of the \x9C
// escape. C3 9C is U+00DC in UTF-8.
const std::string kServerUtf8 = "\xC3\x9C"
                                "berserver";

// Gives each test factories that log their calls, and checks afterwards that nothing outlives it.
// Tests register first, then create through a creator or the runtime, and read the FactoryLog that
// Register returned.
class CreatorFixture : public ::testing::Test {
public:
  // Revokes what Register and RegisterFailing registered (each case of a table on its own).
  void RevokeRegistrations() { FRegistrations.clear(); }

protected:
  // Registers a factory making fakes that answer iid (none: only IUnknown and IDispatch) for clsid, on
  // this machine or on the named one.
  FactoryLog& Register(const CLSID& clsid, const IID* iid, std::optional<WideString> machine = {}) {
    // The factory and the caller both keep this reference while later calls add more logs. A deque
    // leaves existing elements in place when it grows at the end; a vector could move them.
    FactoryLog& log = FLogs.emplace_back();
    auto factory = MakeClassFactory([&log, iid] {
      // Counted before the object exists, so Calls tells whether the factory was reached even if
      // the creation fails later on.
      ++log.Calls;
      auto* obj = new TFake(iid);
      log.Last = obj;
      return ComPtr<IUnknown>(obj->UnknownSelf());
    });
    AddRegistration(clsid, machine, std::move(factory));
    return log;
  }
  // Registers a factory that fails with code (as a server that cannot start or refuses access does).
  void RegisterFailing(const CLSID& clsid, HRESULT code) {
    // The factory throws instead of returning an object, so the code has to travel out through the
    // runtime to whoever asked for the class.
    AddRegistration(clsid, std::nullopt,
                    MakeClassFactory([code]() -> ComPtr<IUnknown> { throw EOleSysError(code); }));
  }
  void AddMachine(const WideString& machine) {
    // Makes a machine known without any class on it, which separates "no such machine" from "class
    // not on that machine". The name is kept for TearDown.
    RegisterMachine(machine);
    FMachines.push_back(machine);
  }

  void TearDown() override {
    // The registrations go first: their factories refer to the logs, and the count checked below
    // must have dropped to zero by then.
    FRegistrations.clear();
    for (const WideString& m : FMachines)
      UnregisterMachine(m);
    // Checked after every test, so a reference leaked on any path fails the test that leaked it.
    EXPECT_EQ(gLiveFakes, 0) << "fake objects left alive";
    EXPECT_EQ(RegisteredClassCount(), 0u) << "class registrations left";
    for (const WideString& m : FMachines)
      EXPECT_FALSE(IsMachineRegistered(m));
  }

private:
  void AddRegistration(const CLSID& clsid, const std::optional<WideString>& machine,
                       ComPtr<IClassFactory> factory) {
    // An empty name still counts as a machine: std::nullopt means this one, whereas WideString()
    // means the machine called "".
    if (machine) {
      // Remembered because revoking the registration is not relied on to remove the machine;
      // TearDown unregisters it by name.
      FMachines.push_back(*machine);
      FRegistrations.emplace_back(*machine, clsid, std::move(factory));
    } else {
      FRegistrations.emplace_back(clsid, std::move(factory));
    }
  }

  // Declared before the registrations and therefore destroyed after them, so no factory outlives
  // the log it writes to.
  std::deque<FactoryLog> FLogs;
  std::vector<ClassRegistration> FRegistrations;
  std::vector<WideString> FMachines;
};

// ---- Every creator ------------------------------------------------------------------------------

using AllCreators = ::testing::Types<
    Excel::CoExcelApplication, Excel::CoExcelChart, Excel::CoExcelGlobal, Excel::CoExcelOLEObject,
    Excel::CoExcelQueryTable, Excel::CoExcelWorkbook, Excel::CoExcelWorksheet, Word::CoWordApplication,
    Word::CoWordDocument, Word::CoWordFont, Word::CoWordGlobal, Word::CoWordLetterContent,
    Word::CoWordOLEControl, Word::CoWordParagraphFormat, Office::CoCommandBarButton,
    Office::CoCommandBarComboBox, Office::CoCommandBars, Office::CoCustomTaskPane, Office::CoCustomXMLPart,
    Office::CoCustomXMLParts, Office::CoCustomXMLSchemaCollection, Office::CoMsoEnvelope, Vbide::CoAddins,
    Vbide::CoCodeModule, Vbide::CoCodePane, Vbide::CoCodePanes, Vbide::CoCommandBarEvents, Vbide::CoComponent,
    Vbide::CoComponents, Vbide::CoLinkedWindows, Vbide::CoProjectTemplate, Vbide::CoProperties,
    Vbide::CoReferences, Vbide::CoReferencesEvents, Vbide::CoVBComponent, Vbide::CoVBComponents,
    Vbide::CoVBProject, Vbide::CoVBProjects, Vbide::CoWindows>;

// What the compiler checks of every creator: no instances, its result types, a dispatch interface with
// nothing virtual beyond IDispatch (so that a fake answering IDispatch plays it).
template <class Co> constexpr bool CheckCreator() {
  using I = typename Co::Interface;
  // Only construction without arguments is checked here.
  static_assert(!std::is_constructible_v<Co>, "creators have no instances");
  // decltype does not evaluate the call, so checking the result type creates no object.
  static_assert(std::is_same_v<decltype(Co::Create()), ComPtr<I>>);
  static_assert(std::is_same_v<decltype(Co::CreateRemote(std::string())), ComPtr<I>>);
  static_assert(std::is_base_of_v<IDispatch, I>);
  static_assert(sizeof(I) == sizeof(IDispatch), "the default interface has nothing virtual of its own");
  // The value only lets CreatorOf name this function in a static_assert, which forces the checks
  // above to be compiled for each creator.
  return true;
}

// One creator as the tests drive it: its class, its default interface's identifier (as the type
// carries it), and its two creations with the result as IDispatch.
struct Creator {
  // Null when the creator has no row in kCreators.
  const CreatorRow* Row;
  const CLSID* ClassId;
  const IID* Iid;
  // Plain function pointers, so that creators with different interface types fit into one list and
  // share the test bodies.
  ComPtr<IDispatch> (*Create)();
  ComPtr<IDispatch> (*CreateRemote)(const std::string&);
};

template <class Co> Creator CreatorOf() {
  // Compile-time checks come first: a creator that breaks them stops the build rather than failing
  // a test.
  static_assert(CheckCreator<Co>());
  // The interface identifier is taken from the interface type, not from the table, so that the two
  // can be compared later. The lambdas capture nothing and so convert to function pointers, and
  // each converts the typed result to IDispatch.
  return {RowOf<Co>(), &Co::ClassId, &uuidof<typename Co::Interface>(),
          [] { return ComPtr<IDispatch>(Co::Create()); },
          [](const std::string& m) { return ComPtr<IDispatch>(Co::CreateRemote(m)); }};
}

// The parameter serves only to deduce the list of types; the caller passes null and it is never
// read. The braces expand the pack in order, so positions match AllCreators.
template <class... Co> std::vector<Creator> CreatorsOf(::testing::Types<Co...>*) {
  return {CreatorOf<Co>()...};
}
const std::vector<Creator>& Creators() {
  // Built once, on the first call, and then shared by the parameterised suite and the completeness
  // test.
  static const std::vector<Creator> all = CreatorsOf(static_cast<AllCreators*>(nullptr));
  return all;
}

class CreatorTest : public CreatorFixture, public ::testing::WithParamInterface<Creator> {};

INSTANTIATE_TEST_SUITE_P(All, CreatorTest, ::testing::ValuesIn(Creators()),
                         [](const ::testing::TestParamInfo<Creator>& row) {
                           // Test names must be unique and made of letters, digits and
                           // underscores, hence Library_Creator, as in Excel_CoExcelChart. A
                           // creator without a row gets its index instead, so that a gap in the
                           // table is reported as a failed test and not as a crash while naming
                           // it.
                           const CreatorRow* r = row.param.Row;
                           return r ? std::string(r->Library) + "_" + r->Creator
                                    : "unlisted" + std::to_string(row.index);
                         });

TEST(Creators, EveryPublishedCreatorIsTestedOnce) {
  EXPECT_EQ(std::size(kCreators), 39u);
  // Counts the class entries in the identifier lists of the four libraries; each comparison adds 0
  // or 1. A class added to a library without a creator here makes this total differ from 39.
  std::size_t classes = 0;
  for (auto* entries : {&Excel::Identifiers, &Word::Identifiers, &Office::Identifiers, &Vbide::Identifiers})
    for (const IdentifierEntry& e : entries())
      classes += e.Kind == IdentifierKind::Class;
  EXPECT_EQ(classes, 39u);
  const std::vector<Creator>& all = Creators();
  EXPECT_EQ(all.size(), 39u);
  // Each pair is compared once. With 39 creators, 39 rows, no null and no row used twice, every
  // row must have exactly one creator.
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_NE(all[i].Row, nullptr) << "creator " << i << " of the type list is not in the table";
    for (std::size_t j = 0; j < i; ++j)
      EXPECT_NE(all[i].Row, all[j].Row) << all[i].Row->Creator << " twice";
  }
}

TEST_P(CreatorTest, IsThePublishedClassWithItsDefaultInterface) {
  const Creator& co = GetParam();
  const CreatorRow* row = co.Row;
  // Ends the test here because the lines below read through the row.
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(co.ClassId, row->ClassId);
  // The constant's contents against the identifier written out in the table; the line before
  // compared only addresses.
  EXPECT_EQ(*row->ClassId, row->ClassValue);
  // Compares addresses again: the interface type must carry the library's own constant, and the
  // next line checks its value.
  EXPECT_EQ(co.Iid, row->InterfaceId) << "the interface type is identified by another constant";
  EXPECT_EQ(*co.Iid, row->InterfaceValue);
}

// The typed Excel interfaces are dispatch calls too: a fake answering IDispatch and the identifier
// stands for every default interface.
// (The tests named Remote... register classes on named machines, which only the portable runtime's
// registry of machines can do.)
void ExpectTheDefaultInterfaceOnly(ComPtr<IDispatch> obj, FactoryLog& log) {
  // Last is null if the factory never ran, so the test must stop before using it. Exactly one call
  // also rules out a creator that makes a spare object and drops it.
  ASSERT_EQ(log.Calls, 1);
  TFake* fake = log.Last;
  EXPECT_EQ(obj.Get(), static_cast<IDispatch*>(fake));
  // obj was taken by value and holds the one reference. A count of 2 would mean that the creator
  // or the runtime still held the object.
  EXPECT_EQ(fake->RefCount(), 1u) << "only the returned reference may be left";
  // Dropping that reference must destroy the fake, so it must not be touched after this line.
  obj = nullptr;
  EXPECT_EQ(gLiveFakes, 0);
}

TEST_P(CreatorTest, ReturnsTheDefaultInterfaceAndKeepsNoOtherReference) {
  const Creator& co = GetParam();
  // The class has to be registered before the creator runs, as the runtime looks it up at that
  // moment.
  FactoryLog& local = Register(*co.ClassId, co.Iid);
  ExpectTheDefaultInterfaceOnly(co.Create(), local);
}

TEST_P(CreatorTest, RemoteCreationReturnsTheDefaultInterfaceAndKeepsNoOtherReference) {
  const Creator& co = GetParam();
  // Registered on the named machine only: a creator that ignored the name would look here, find no
  // class and throw.
  FactoryLog& remote = Register(*co.ClassId, co.Iid, kServer);
  ExpectTheDefaultInterfaceOnly(co.CreateRemote(kServerUtf8), remote);
}

TEST_P(CreatorTest, ObjectWithoutTheDefaultInterfaceIsReleasedBeforeTheError) {
  const Creator& co = GetParam();
  FactoryLog& local = Register(*co.ClassId, nullptr);
  // The factory does deliver an object, but the query for the default interface fails, which gives
  // a cast error instead of a creation error.
  EXPECT_THROW(co.Create(), EIntfCastError);
  // One call proves that the error came after an object existed; without it the check for live
  // fakes would pass even if nothing had been created.
  EXPECT_EQ(local.Calls, 1);
  EXPECT_EQ(gLiveFakes, 0);
}

TEST_P(CreatorTest, RemoteCreationReleasesAnObjectWithoutTheDefaultInterfaceBeforeTheError) {
  const Creator& co = GetParam();
  FactoryLog& remote = Register(*co.ClassId, nullptr, kServer);
  EXPECT_THROW(co.CreateRemote(kServerUtf8), EIntfCastError);
  EXPECT_EQ(remote.Calls, 1);
  // The object was made for another machine's registration, but it must be released on the error
  // path just as a local one is.
  EXPECT_EQ(gLiveFakes, 0);
}

// The name goes to the runtime as given: the empty name is the machine "" (not this machine), and a
// UTF-8 name arrives as the same characters in UTF-16.
TEST_P(CreatorTest, RemoteCreationPassesTheMachineNameOn) {
  const Creator& co = GetParam();
  // The same class is registered in three places, and the three call counts show which one a
  // request reached.
  FactoryLog& here = Register(*co.ClassId, nullptr);
  FactoryLog& empty = Register(*co.ClassId, nullptr, WideString());
  FactoryLog& server = Register(*co.ClassId, nullptr, kServer);
  // These objects lack the default interface, so each call ends in a cast error. That doesn't
  // matter here, as the factory has counted the call by then.
  EXPECT_THROW(co.CreateRemote(""), EIntfCastError);
  EXPECT_EQ(empty.Calls, 1);
  EXPECT_THROW(co.CreateRemote(kServerUtf8), EIntfCastError);
  EXPECT_EQ(server.Calls, 1);
  // Neither name, not even the empty one, may fall back to this machine.
  EXPECT_EQ(here.Calls, 0);
}

struct Failure {
  const char* What;
  HRESULT Code;
};

// The runtime's exception for a failure, caught as it leaves `create`.
std::optional<EOleSysError> Caught(const std::function<void()>& create, const std::type_info*& type) {
  try {
    create();
  } catch (const EOleSysError& e) {
    // typeid on a reference gives the type actually thrown. It has to be recorded here because the
    // copy returned below is a plain EOleSysError and has lost any derived type.
    type = &typeid(e);
    return e;
  }
  // Nothing was thrown: the empty result makes the caller's assertion fail, and type keeps its old
  // value. Exceptions of other kinds are not caught and end the test.
  return std::nullopt;
}

struct FailureCase {
  Failure F;
  // Setup prepares the failure, Platform provokes it by calling the runtime directly, and Creator
  // provokes it through the creator class. The two outcomes are then compared.
  std::function<void()> Setup, Platform, Creator;
};

// Each case's failure, as the runtime raises it and as the creator passes it on; each case alone.
void ExpectFailuresPassThrough(CreatorFixture& fixture, std::span<const FailureCase> cases) {
  for (const FailureCase& c : cases) {
    // Adds the case's name to any failure reported below, since all cases share these lines.
    SCOPED_TRACE(c.F.What);
    // The cases use the same class identifier, so a factory left over from the previous case could
    // answer in this one.
    fixture.RevokeRegistrations();
    c.Setup();
    const std::type_info* platformType = nullptr;
    const std::type_info* creatorType = nullptr;
    // Both calls run against the same setup, so any difference between the two exceptions comes
    // from the creator.
    auto platform = Caught(c.Platform, platformType);
    auto creator = Caught(c.Creator, creatorType);
    // Guards the dereferences below, including those of the type pointers, which are set only when
    // an exception was caught.
    ASSERT_TRUE(platform && creator);
    // Checked against the expected code as well as the runtime's own; otherwise two equal but
    // wrong errors would pass.
    EXPECT_EQ(creator->ErrorCode(), c.F.Code);
    EXPECT_EQ(creator->ErrorCode(), platform->ErrorCode());
    EXPECT_EQ(creator->Message(), platform->Message());
    // Catches a creator that wraps or rethrows the error as another class with the same code and
    // text.
    EXPECT_EQ(*creatorType, *platformType);
    EXPECT_EQ(gLiveFakes, 0);
  }
}

TEST_P(CreatorTest, CreationErrorsPassThroughUnchanged) {
  const Creator& co = GetParam();
  const CLSID& clsid = *co.ClassId;
  // The lambdas capture by reference and run only inside ExpectFailuresPassThrough, while clsid
  // and co are still alive. The first case registers nothing, and that absence is the failure it
  // wants.
  const FailureCase cases[] = {
      {{"class not registered", REGDB_E_CLASSNOTREG},
       [] {},
       [&] { CreateComObject(clsid); },
       [&] { co.Create(); }},
      {{"access refused", E_ACCESSDENIED},
       [&] { RegisterFailing(clsid, E_ACCESSDENIED); },
       [&] { CreateComObject(clsid); },
       [&] { co.Create(); }},
      {{"server not startable", CO_E_SERVER_EXEC_FAILURE},
       [&] { RegisterFailing(clsid, CO_E_SERVER_EXEC_FAILURE); },
       [&] { CreateComObject(clsid); },
       [&] { co.Create(); }},
  };
  ExpectFailuresPassThrough(*this, cases);
}

TEST_P(CreatorTest, RemoteCreationErrorsPassThroughUnchanged) {
  const Creator& co = GetParam();
  const CLSID& clsid = *co.ClassId;
  const WideString known = u"known", unknown = u"nowhere";
  // Revoking registrations between cases doesn't touch the machines, so "known" stays registered
  // for both cases while "nowhere" never exists.
  AddMachine(known);
  const FailureCase cases[] = {
      {{"unknown machine", RPC_S_SERVER_UNAVAILABLE},
       [] {},
       [&] { CreateRemoteComObject(unknown, clsid); },
       [&] { co.CreateRemote("nowhere"); }},
      {{"class not on that machine", REGDB_E_CLASSNOTREG},
       [] {},
       [&] { CreateRemoteComObject(known, clsid); },
       [&] { co.CreateRemote("known"); }},
  };
  ExpectFailuresPassThrough(*this, cases);
}

// ---- Same names, different libraries ---------------------------------------------------------------

TEST_F(CreatorFixture, WordApplicationIsNoExcelApplication) {
  // A Word application object sitting where Excel's class should be is refused and released.
  FactoryLog& asExcel = Register(Excel::CLASS_ExcelApplication, &Word::IID__Application);
  // The object is created, but it answers only to Word's identifier, so the query for Excel's
  // default interface fails.
  EXPECT_THROW(Excel::CoExcelApplication::Create(), EIntfCastError);
  EXPECT_EQ(asExcel.Calls, 1);
  EXPECT_EQ(gLiveFakes, 0);

  // The same kind of object under its own class: here the creation succeeds, which shows that the
  // refusal above was due to the identifier alone.
  Register(Word::CLASS_WordApplication, &Word::IID__Application);
  ComPtr<Word::_Application> word = Word::CoWordApplication::Create();
  ASSERT_TRUE(word);
  // Both interfaces are called _Application, but a cast goes by identifier and so fails. The
  // variable still holds its reference and gives it up at the end of the test, before TearDown
  // counts the live fakes.
  EXPECT_THROW(IntfCast<Excel::_Application>(word), EIntfCastError);
}

} // namespace
