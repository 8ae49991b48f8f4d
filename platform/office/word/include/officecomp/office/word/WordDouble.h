// The Word double: an in-process automation server that plays Word for tests. RegisterWordDouble()
// installs its class factory for CLASS_WordApplication, so Word::CoWordApplication::Create() (and so
// any component) reaches it exactly as it would reach Word; each creation starts a new, independent
// WordServer. Its objects answer IUnknown, IDispatch, their own Word interface and their connection
// points only: every member is reached through GetIDsOfNames and Invoke, by the member tables that the
// Word interface rows give (the DISPIDs are the double's own). The journal, the planned faults and the
// description of live objects are the ones both doubles share (officecomp/office/common).
//
// Calls on a closed document (and its ranges and windows) fail with RPC_E_DISCONNECTED; after Quit
// every call fails with RPC_S_SERVER_UNAVAILABLE and the connections have let go of their sinks. The
// application object offers ApplicationEvents and, from version 9 on, ApplicationEvents2; each
// document offers DocumentEvents. Only sinks that answer a point's event interface are accepted.
// A document's DocumentEvents deliver Close when it is closed (by Document.Close or by the user), and
// New and Open when a document based on it is added or opened (as Word runs a template's own
// handlers); the user's actions below take the document to base on.
//
// The application's ActiveDocument, ActiveWindow and Selection follow the documents: a document added
// or opened becomes the active one, Document.Activate and Range.Select make theirs active, and the
// selection is where Range.Select, Document.Select or the user's SelectText put it (else the start of
// the active document). Documents.Add and Documents.Open raise the application's NewDocument or
// DocumentOpen, then DocumentChange, as the user's File > New and File > Open do.
//
// Named arguments other than a put's value are refused (DISP_E_NONAMEDARGS). Each Invoke and
// GetIDsOfNames clears the thread's error info first, so a failure carries only what that call set.
// The journal shows a password (an argument named so, or the value put into a property named so;
// office/common/Passwords.h) only as empty or by its length.
//
// Failures: the test API raises EWordDoubleError for what a test got wrong (an unknown document, an
// action on a server that has quit); the server's objects never raise across an interface.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "officecomp/automation/ClassRegistry.h"
#include "officecomp/automation/Com.h"
#include "officecomp/automation/OleVariant.h"
#include "officecomp/base/Exception.h"
#include "officecomp/bindings/WordInterfaces.h"
#include "officecomp/office/common/CallJournal.h"
#include "officecomp/office/common/ServerParts.h"
#include "officecomp/office/word/model/Documents.h"

namespace officecomp::office::word {

// The pieces both doubles share (officecomp/office/common).
using office::CallJournal;
using office::CallKind;
using office::CallRecord;
using office::DiffLines;
using office::LiveObject;
using office::PlannedFault;

class EWordDoubleError : public Exception {
public:
  using Exception::Exception;
};

namespace server {
class WordObject;
} // namespace server

// One running "Word".
class WordServer : public std::enable_shared_from_this<WordServer> {
public:
  ~WordServer();
  WordServer(const WordServer&) = delete;
  WordServer& operator=(const WordServer&) = delete;

  // 1 for the first server of the process, then 2, 3, ...
  int Id() const noexcept { return FId; }

  // ---- Journal and faults ----
  CallJournal& Journal() noexcept { return FJournal; }
  const CallJournal& Journal() const noexcept { return FJournal; }
  // Refused at once with EWordDoubleError naming the call when the fault could never happen: a member
  // no object of that kind has, a kind of call the member is never called with, a code that is no
  // failure, a call count below 1. Members match as Word matches names (ASCII case-insensitive);
  // FindConnectionPoint stands for connecting or disconnecting a sink.
  void PlanFault(PlannedFault fault);
  void FailOnce(std::string object, std::string member, HRESULT code, std::string description = {});
  void FailFrom(std::string object, std::string member, HRESULT code, std::string description = {});
  void ClearFaults() noexcept { FFaults.clear(); }
  // The planned faults whose call has not come (by PlannedFaultName, with the matching calls seen): a
  // test whose planned fault never happened tests nothing, and the fixture fails it.
  std::vector<std::string> UnhitFaults() const;

  // ---- Version ----
  // The text Application.Version reports ("8.0", "9.0", "16.0", "1.5", ""): its leading digits are the
  // major version (none: 0). Members that exist only from Word 9 are unknown below 9, and so is
  // ApplicationEvents2; every other member is there whatever the text.
  void SetVersion(std::u16string_view version);
  const std::u16string& Version() const noexcept { return FVersion; }
  int MajorVersion() const noexcept { return FMajorVersion; }

  // ---- State ----
  bool HasQuit() const noexcept { return FQuit; }
  ComPtr<Word::_Application> Application();
  model::DocumentStore& Documents() noexcept { return FDocuments; }
  std::vector<std::string> DocumentNames() const;
  // A document's whole text.
  std::u16string DocumentText(std::string_view name) const;
  // An application property as Word holds it, read and written without journal, fault or event.
  OleVariant Property(std::string_view member) const;
  void SetProperty(std::string_view member, const OleVariant& value);
  // The document the application calls active ("" when none is open), and the selection in it.
  std::string ActiveDocumentName() const;
  model::TextSpan SelectionSpan() const;
  // What Range.Copy and Range.Cut put on the clipboard and Range.Paste writes.
  const std::u16string& Clipboard() const noexcept { return FClipboard; }
  // How many sinks are connected to the application's point for an event interface.
  std::size_t ApplicationSinks(const IID& eventInterface) const;

  // ---- The user (events raised synchronously: document, then application) ----
  // Each returns true when a sink cancelled (Cancel set).
  // File > New: the new document's name. basedOn names an open document the new one is based on,
  // whose DocumentEvents then deliver New.
  std::string NewDocument(std::string_view basedOn = {});
  // File > Open: the document's name. Its own DocumentEvents deliver Open when it was open already,
  // and those of basedOn, an open document it is based on, too.
  std::string OpenDocument(std::string_view fileName, std::string_view basedOn = {});
  bool CloseDocument(std::string_view name);
  // saveAsUI: what Word offers; the sinks may change it (read back through *saveAsUIOut).
  bool SaveDocument(std::string_view name, bool saveAsUI = false, bool* saveAsUIOut = nullptr);
  bool PrintDocument(std::string_view name);
  void ActivateWindow(std::string_view name);
  void DeactivateWindow(std::string_view name);
  void SelectText(std::string_view name, std::int32_t start, std::int32_t end);
  bool DoubleClick(std::string_view name);
  bool RightClick(std::string_view name);
  // Quits as the user closing Word: before-close events of every open document (a Cancel stops the
  // quit and returns true), then Quit, then the server goes away. A Quit a sink asks for meanwhile
  // joins the one under way.
  bool Quit();

  // ---- What is alive ----
  std::vector<LiveObject> LiveObjects() const;
  std::size_t ObjectCount() const noexcept { return FLive.size(); }
  std::size_t SinkCount() const noexcept;
  // "" when nothing is alive; else one line per live object: "Word 1: Document Document1 (refs 1, sinks 0)".
  std::string LeftOvers() const;

  // ---- For the server's own objects ----
  void Register(server::WordObject* object);
  void Unregister(server::WordObject* object) noexcept;
  bool MatchFault(const std::string& object, std::string_view member, CallKind kind, PlannedFault& hit);
  // Application.Quit and the user's quit end here: the Quit event, then every sink is let go.
  void EndServer();
  bool Quitting() const noexcept { return FQuitting; }
  // The active document (the newest one unless another was activated since), null when none is open.
  std::shared_ptr<model::Document> ActiveDocument() const;
  void Activate(const std::shared_ptr<model::Document>& document);
  // The selection: a tracked span of the active document (the start of it unless a span was selected).
  std::shared_ptr<model::TextSpan> Selection();
  void Select(const std::shared_ptr<model::Document>& document, const model::TextSpan& span);
  std::u16string& ClipboardText() noexcept { return FClipboard; }
  // Fires a DocumentEvents event ("New", "Open", "Close") on every object of the document.
  void FireDocumentEvent(model::Document& document, std::u16string_view event) { FireDocument(document, event); }
  // Fires an application event by Word's name on every point whose interface has it.
  void FireApplicationEvent(std::u16string_view event, std::span<const OleVariant> args) {
    FireApplication(event, args);
  }
  std::map<std::string, OleVariant, std::less<>>& Values() noexcept { return FValues; }
  static std::shared_ptr<WordServer> Start(std::u16string_view version);

private:
  WordServer(int id, std::u16string_view version);
  struct FaultState {
    PlannedFault Plan;
    int Seen = 0;
  };
  void CheckRunning() const;
  std::shared_ptr<model::Document> Doc(std::string_view name) const;
  // Fires an application event by name on every point whose interface has it.
  void FireApplication(std::u16string_view event, std::span<const OleVariant> args);
  void FireDocument(model::Document& document, std::u16string_view event);
  bool FireCancellable(std::u16string_view event, OleVariant first, WordBool* extra = nullptr);

  int FId;
  std::u16string FVersion;
  int FMajorVersion = 16;
  bool FQuit = false;
  bool FQuitting = false;
  CallJournal FJournal;
  std::vector<FaultState> FFaults;
  std::vector<server::WordObject*> FLive; // creation order
  model::DocumentStore FDocuments;
  std::map<std::string, OleVariant, std::less<>> FValues; // application properties set so far
  ComPtr<IDispatch> FApplication;                         // the one application object, while running
  std::weak_ptr<model::Document> FActive;                 // set by an activation; else the newest
  std::weak_ptr<model::Document> FSelectionDocument;
  std::shared_ptr<model::TextSpan> FSelection;
  std::u16string FClipboard;
};

struct WordDoubleOptions {
  std::u16string Version = u"16.0";
  // Called with each new server right after it starts, before the creator gets the application.
  std::function<void(WordServer&)> OnCreate;
};

// The class factory registration; revokes itself when destroyed.
class WordDoubleRegistration {
public:
  WordDoubleRegistration() = default;
  explicit WordDoubleRegistration(WordDoubleOptions options);
  WordDoubleRegistration(WordDoubleRegistration&&) noexcept = default;
  WordDoubleRegistration& operator=(WordDoubleRegistration&&) noexcept = default;

  WordDoubleOptions& Options() { return *FOptions; }
  void SetVersion(std::u16string_view version) { FOptions->Version = version; }
  void Revoke() noexcept { FRegistration.Revoke(); }

private:
  std::shared_ptr<WordDoubleOptions> FOptions = std::make_shared<WordDoubleOptions>();
  ClassRegistration FRegistration;
};

// Installs the double for CLASS_WordApplication on this machine, as RegisterClassObject registers a
// class (keep one registration at a time: the system's runtime answers with the first).
[[nodiscard]] WordDoubleRegistration RegisterWordDouble(WordDoubleOptions options = {});

// Every server of the process that is still alive.
struct WordDouble {
  static std::vector<std::shared_ptr<WordServer>> Servers();
  static std::shared_ptr<WordServer> LastServer();
  // All servers' LeftOvers, "" when nothing is alive anywhere.
  static std::string LeftOvers();
};

} // namespace officecomp::office::word
