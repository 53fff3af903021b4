// ChartMenu: the chart's context menu, offering its image and data to the
// user. The chart opens it; what each entry does is up to whoever connects to
// the actions' triggered() signals, so the chart itself writes nothing.
#pragma once

#include <QMenu>

class QAction;

class ChartMenu : public QMenu
{
    Q_OBJECT
public:
    explicit ChartMenu(QWidget* parent);

    // "Copy Image": put the chart's picture on the clipboard.
    QAction* copyImageAction() const { return m_copyImage; }
    // "Save Image…": ask for a file and write the picture there.
    QAction* saveImageAction() const { return m_saveImage; }
    // "Export Data…": ask for a file and write the drawn items there.
    QAction* exportDataAction() const { return m_exportData; }

private:
    QAction* m_copyImage;
    QAction* m_saveImage;
    QAction* m_exportData;
};
