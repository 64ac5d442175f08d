// The start-up benchmark's floor: a Qt program that only shows a dialog, with the same probe as
// the orva program. "--form": the dialog holds what the first-supervisor dialog holds (a wrapped
// text, three labelled edits, OK and Cancel), so its text is laid out and painted too.
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "main/tests/dialogshownprobe.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    orva::test::reportFirstDialogShown();
    QDialog dialog;
    if (argc > 1 && QByteArray(argv[1]) == "--form") {
        dialog.setWindowTitle(QStringLiteral("Create the supervisor"));
        auto *intro = new QLabel(QStringLiteral("There are no users yet. Enter the name and password of the supervisor, "
                                                "who manages the users and their access rights."), &dialog);
        intro->setWordWrap(true);
        auto *form = new QFormLayout;
        form->addRow(QStringLiteral("User name:"), new QLineEdit(&dialog));
        form->addRow(QStringLiteral("Password:"), new QLineEdit(&dialog));
        form->addRow(QStringLiteral("Repeat the password:"), new QLineEdit(&dialog));
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        auto *layout = new QVBoxLayout(&dialog);
        layout->addWidget(intro);
        layout->addLayout(form);
        layout->addWidget(buttons);
    }
    dialog.show();
    return QApplication::exec();
}
