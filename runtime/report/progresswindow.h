// The progress window of a long process or report: caption "Progress...", a thermometer, a
// user text, a percentage text and "Cancel". It is shown, never run modally: the process
// updates it between batches and the yield lets its Cancel button be clicked. Controls are
// numbered for translation: 1 thermometer, 2 user text, 3 percentage text, 4 Cancel.
#pragma once

#include <memory>

#include <QDialog>

#include "runtime_export.h"

namespace rt {

class ORVA_RUNTIME_EXPORT ProgressWindow : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(ProgressWindow)

public:
    static constexpr int Thermometer = 1;
    static constexpr int UserText = 2;
    static constexpr int PercentText = 3;
    static constexpr int CancelButton = 4;

    explicit ProgressWindow(QWidget *parent = nullptr);
    ~ProgressWindow() override;

    void setUserText(const QString &text);
    // 0..100; shown on the thermometer and as "%1% completed".
    void setPercent(int percent);
    int percent() const;

    // Replaces the text of control `number` (2, 3 or 4) or the caption (0), for translation.
    // False for any other number.
    bool setControlText(int number, const QString &text);

    // True once Cancel was clicked or the window was closed.
    bool isCancelRequested() const;

signals:
    void cancelRequested();

protected:
    void reject() override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace rt
