// The program's file and folder choosers in the user's language: Qt's own file dialog speaks
// English and shows sizes, types and dates in its own forms; these make every word of it the
// program's, in English or Afrikaans, and its columns wide enough for what they hold.
#pragma once

#include <QFileDialog>

namespace rt::detail {

// Qt's own file dialog (never a desktop's) with `caption` (empty: Qt's word for the mode, in the
// user's language), ready to be shown: its entries' icons and types from their names alone, its
// title, labels, buttons, menus and messages in the user's language, sizes and dates as the
// program writes them, and columns that show their texts whole.
QFileDialog *makeFileDialog(QWidget *parent, const QString &caption, const QString &directory, const QString &filter,
                            QFileDialog::AcceptMode mode, QFileDialog::FileMode fileMode);

} // namespace rt::detail
