#include "foundation/ui/WidgetUiService.h"

#include "foundation/ui/frmSure.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>

namespace hof {

QStringList WidgetUiService::chineseFontFamilies()
{
    return {QStringLiteral("新細明體"),         QStringLiteral("PMingLiU"),
            QStringLiteral("Noto Sans CJK TC"), QStringLiteral("AR PL UMing TW"),
            QStringLiteral("AR PL UKai TW"),    QStringLiteral("Noto Serif CJK TC")};
}

int WidgetUiService::messageBox(const QString &text, MsgButtons buttons, MsgIcon icon, const QString &title)
{
    QMessageBox box;
    box.setWindowTitle(title);
    // The reporters end their texts with blank lines; the box needs none.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    while (shown.endsWith(QLatin1Char('\n')))
        shown.chop(1);
    box.setText(shown);
    box.setTextFormat(Qt::PlainText);

    switch (icon) {
    case MsgIcon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case MsgIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case MsgIcon::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case MsgIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MsgIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }

    switch (buttons) {
    case MsgButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case MsgButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
        break;
    case MsgButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        break;
    }

    // Before the program has chosen its font the texts still need a face
    // that has the Chinese characters.
    const QFont appFont = QApplication::font();
    if (!(appFont.resolveMask() & QFont::FamiliesResolved) &&
        !(appFont.resolveMask() & QFont::FamilyResolved)) {
        QFont f = box.font();
        f.setFamilies(chineseFontFamilies());
        box.setFont(f);
    }

    // An hourglass left by long work would sit over the box.
    const bool busy = m_busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int answer = box.exec();
    if (busy)
        QApplication::restoreOverrideCursor();

    switch (answer) {
    case QMessageBox::Ok:
        return vbOK;
    case QMessageBox::Cancel:
        return vbCancel;
    case QMessageBox::Yes:
        return vbYes;
    case QMessageBox::No:
        return vbNo;
    default:
        return 0;
    }
}

bool WidgetUiService::dialogMessage(const DialogMessage &args)
{
    return frmSure::instance()->SHOWMSG(args.message, args.title, args.answerKind, nullptr, args.okCaption,
                                        args.cancelCaption, args.shortSize);
}

void WidgetUiService::beep()
{
    QApplication::beep();
}

void WidgetUiService::setBusyCursor(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void WidgetUiService::processEvents()
{
    QCoreApplication::processEvents();
}

void WidgetUiService::exitProgram(int status)
{
    // Ends here and now, as the callers expect; logs are already closed
    // record by record, only the standard streams may hold output.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

} // namespace hof
