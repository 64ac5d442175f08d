// The registry of every translatable structure (window, report, application frame) of every
// library: its library key, procedure name, structure name and a factory that builds it ready to
// open. The translation hook finds a window's library key here, and the language build and the
// coverage test open every registered structure in text-capture mode.
//
// A library registers its structures from one exported function
//     extern "C" <EXPORT> void <LIBRARY>_registerStructures();   // e.g. ZRV04_registerStructures
// which calls StructureRegistry::add() once per structure; registering twice is harmless:
//     StructureRegistry::add({"zrv04", "Agents", "QuickWindow",
//                             [] { return OpenedStructure::window(std::make_unique<AGENTS>()); }});
// The factory builds the structure as it opens for the user (controls declared, nothing read);
// the procedure name and structure name are the ones the window is created with. The library's
// start-up calls its own function too, so the translation hook finds the library key.
#pragma once

#include <functional>
#include <memory>

#include <QList>
#include <QString>

#include "zrv01_export.h"

namespace rt {
class AppFrame;
class ReportStructure;
class Window;
}

namespace zrv01 {

class TranslationTarget;

// A structure built by its factory: opening it shows a window (init) and gives the target the
// engine reads and writes by control number.
class ORVA_ZRV01_EXPORT OpenedStructure
{
public:
    virtual ~OpenedStructure() = default;
    // Opens the structure (a window is initialised; reports and frames need nothing); false
    // when it could not open.
    virtual bool open() = 0;
    virtual TranslationTarget &target() = 0;
    // The report's structure, for a report; otherwise null.
    virtual const rt::ReportStructure *reportStructure() const { return nullptr; }
    // The window as declared, for a window; otherwise null.
    virtual const rt::Window *windowStructure() const { return nullptr; }

    static std::unique_ptr<OpenedStructure> window(std::unique_ptr<rt::Window> window);
    static std::unique_ptr<OpenedStructure> report(std::unique_ptr<rt::ReportStructure> report);
    static std::unique_ptr<OpenedStructure> frame(std::unique_ptr<rt::AppFrame> frame);
};

struct StructureEntry
{
    QString libraryKey;       // "zrv01" ... "zrv06", "zrv1a", "orva"
    QString procedureName;    // as the window's procedure name ("KIESTAAL", "EditAgents")
    QString structureName;    // "Window", "QuickWindow", "report", ...; a single text's name
    std::function<std::unique_ptr<OpenedStructure>()> factory;
    // A single text that the program translates with VERTAALSTRING under (library key, procedure
    // name, structure name), in its design language; such an entry has no factory.
    QString singleText = {};
};

class ORVA_ZRV01_EXPORT StructureRegistry
{
public:
    // Adds or replaces the entry of (procedureName, structureName).
    static void add(StructureEntry entry);
    static QList<StructureEntry> entries();
    // The library key of a registered structure; empty when it is not registered.
    static QString libraryKey(const QString &procedureName, const QString &structureName);
};

// Installs the hook that translates every window right after it opens (through the registry's
// library key; an unregistered window keeps its design texts). Installing twice is harmless.
ORVA_ZRV01_EXPORT void installWindowTranslation();
// After a change of language: every open window that the hook translates shows its design texts
// again and is translated into the language now chosen, so no window keeps the old language.
ORVA_ZRV01_EXPORT void retranslateOpenWindows();
// The event each window's widget then receives, once translated again: a window that made texts
// of its own (a caption with a figure in it) makes them again in the new language.
ORVA_ZRV01_EXPORT int windowRetranslatedEvent();
// Translates a report structure (call it before the structure goes to a ReportEngine, which runs
// on its own copy, or on ReportEngine::structure()), and the application frame's menus as the
// structure "Main"/"AppFrame" (language 0: the current one; the frame passes the chosen language
// after a change; lastField 0: the frame's last menu item, else e.g. -174).
ORVA_ZRV01_EXPORT void translateReport(rt::ReportStructure &report, const QString &libraryKey,
                                       const QString &procedureName);
ORVA_ZRV01_EXPORT void translateFrame(rt::AppFrame &frame, const QString &libraryKey, qint16 language = 0,
                                      qint32 lastField = 0);

} // namespace zrv01

// The ZRV01 library's own structures (the choose-language window, the queue viewer).
extern "C" ORVA_ZRV01_EXPORT void ZRV01_registerStructures();
