// The window that asks for a report's ranges and runs its work-file cycle: a code range of a
// master file with look-ups (the codes default to the file's first and last, a typed code
// becomes the stored one or opens the look-up), a date range (the last 30 days by default), the
// report's own options, Print and Cancel, and a progress bar.
//
// Print runs the cycle and closes the window:
//   1. the work file is emptied (FCCLEARWORK);
//   2. the master file is read in code order from the From code to its end (codes above the To
//      code are read for the progress but skipped); the report's fill reads each record's
//      transactions into work rows, which a WorkFileWriter adds in short transactions between
//      master records, so the window shows its progress and Cancel stops the fill;
//   3. when the work file holds rows, the report runs with the ranges, and the work file is
//      emptied again.
// A fill that fails empties the work file, says so and prints nothing; Cancel during the fill
// empties it and prints nothing.
//
// A window whose range master has no `code` asks for the dates only and reads every record of
// the master; a window that does not fill the work file prints its report straight from Print.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QString>

#include "runtime/ui/window.h"
#include "zrv01_export.h"

namespace rt {
class ErrorHandler;
class FileManager;
} // namespace rt

namespace zrv01 {

class WorkFileWriter;

// The master file whose codes bound the range, and its selection list.
struct RangeMaster
{
    rt::FileManager *file = nullptr;
    int codeKey = 0;
    std::function<QString()> code;                 // the code in the buffer, as stored
    std::function<QString()> name;                 // the name in the buffer
    std::function<void(const QString &)> setCode;  // puts a code in the buffer
    std::function<void()> lookup;                  // the selection list, called as a lookup
    QString fromPrompt;                            // "&From Agent .:"
    QString fromTip;                               // "Look up the Agents tables"
    QString toPrompt;                              // "&To Agent .:"
    QString toTip;                                 // "Look up the Agents table"
    bool stopAfterTo = false;                      // reading ends at the first code after To
    int promptWidth = 62;                          // dialog units; the entries move right of it
    bool openBlank = false;                        // the codes open blank and a typed code is taken as typed
};

class ORVA_ZRV01_EXPORT ParameterWindow : public rt::Window
{
public:
    static constexpr int FromPrompt = 1;
    static constexpr int From = 2;
    static constexpr int FromLookup = 3;
    static constexpr int FromDesc = 4;
    static constexpr int ToPrompt = 5;
    static constexpr int To = 6;
    static constexpr int ToLookup = 7;
    static constexpr int ToDesc = 8;
    static constexpr int StartPrompt = 9;
    static constexpr int Start = 10;
    static constexpr int EndPrompt = 11;
    static constexpr int End = 12;
    // The dialog-unit line below the dates, where a window's options start.
    static constexpr int OptionsTop = 76;

    // `files`: what the cycle reads and writes besides the master (MrW50 among them), opened
    // with the window and closed with it.
    ParameterWindow(const QString &procedureName, const QString &caption, RangeMaster master,
                    std::vector<rt::FileManager *> files, QSize designSize);
    ~ParameterWindow() override;

    // Adds Print, Cancel and the progress bar on the dialog-unit line `y`, after the options.
    void finishControls(int y);
    // The dialog-unit column where the entries start, right of the prompts: options line up on it.
    int entriesLeft() const { return m_master.promptWidth + 10; }
    int printButton() const { return m_print; }
    int cancelButton() const { return m_cancel; }
    int percentBar() const { return m_percent; }

    // The ranges as the window holds them; the codes 4 characters wide, blanks kept.
    QString fromCode() const;
    QString toCode() const;
    qint32 startDate() const;
    qint32 endDate() const;

    // Opens the files, runs the window and closes the files; the error handler carries the
    // procedure's name meanwhile. Leaves the window's answer in GLOBALRESPONSE.
    int run(rt::ErrorHandler *errors);

protected:
    // Before the first master record is read.
    virtual void startFill() {}
    // Reads the transactions of the master record in the buffer into work rows. False when the
    // fill failed (the failure is already reported).
    virtual bool fillFor() = 0;
    // After the last master record; rows kept back go to the writer here.
    virtual bool finishFill() { return true; }
    // Prints the report over the filled work file.
    virtual void printReport() = 0;
    // False for a window whose report reads the business files itself: Print then only calls
    // printReport() and closes the window.
    virtual bool fillsWorkFile() const { return true; }
    WorkFileWriter &writer();
    // The window stays open after its report, for another print with other ranges.
    void keepOpenAfterPrint() { m_keepOpen = true; }
    // A fill that leaves the work file empty tells the user there is nothing to print, instead
    // of closing without a word.
    void sayWhenNothingToPrint() { m_sayWhenEmpty = true; }
    // For long work in finishFill(): shows `percent` and now and then lets the window take its
    // events; false once Cancel was pressed or the window closed.
    bool keepAlive(int percent);

private:
    bool ranged() const { return bool(m_master.code); }
    void openWindow();
    void codeAccepted(bool from);
    void lookUp(bool from);
    void print();

    RangeMaster m_master;
    std::vector<rt::FileManager *> m_files;
    int m_print = 0;
    int m_cancel = 0;
    int m_percent = 0;
    bool m_filling = false;
    bool m_cancelled = false;
    bool m_keepOpen = false;
    bool m_sayWhenEmpty = false;
    int m_shown = -1;           // the percentage the bar shows
    qint64 m_sliceStart = 0;    // when the fill last let the window take its events (ms)
    std::unique_ptr<WorkFileWriter> m_writer;
};

} // namespace zrv01
