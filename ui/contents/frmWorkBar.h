#pragma once

#include "ContentsRow.h"

#include <QDialog>
#include <cstdint>
#include <string>
#include <vector>

class QLabel;
class QProgressBar;

namespace scratchwell {

struct codeMain;
class frmMore;
class TypeNames;

// The progress window that turns the last scan into the rows of the contents list. It has
// no title bar and cannot be moved or closed; shown modally by frmMore, it lists once on
// its first showing and closes itself. The listing never yields to the event queue.
class frmWorkBar final : public QDialog {
    Q_OBJECT

public:
    frmWorkBar(codeMain& state, frmMore& owner);
    ~frmWorkBar() override;

    // Shows ItemsDone against ItemsTotal in lblValue and WorkBar.
    void UpdateWorkBar();

signals:
    // Each new caption of lblValue, with the bar's value; the caption changes about a
    // hundred times per listing, not once per row.
    void WorkBarUpdated(const QString& caption, int value);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Activate();
    void AddFileItem(std::size_t index);
    void addFolderRow(const QString& folder, const QString& type);

    codeMain& m_state;
    frmMore& m_owner;
    QLabel* lbl1 = nullptr;
    QLabel* lblValue = nullptr;
    QProgressBar* WorkBar = nullptr;

    std::int64_t ItemsTotal = 0;
    std::int64_t ItemsDone = 0;
    bool m_activated = false;
    bool m_finished = false;

    // The listing's working set: the rows made so far, the type names, and the folder of
    // the previous file (found files come folder by folder, so its text and descriptor are
    // shared by the files that follow).
    std::vector<ContentsRow> m_rows;
    TypeNames* m_types = nullptr;
    std::string m_folderBytes;
    QString m_folderText;
    int m_folderFd = -1;
};

}  // namespace scratchwell
