#pragma once

#include <QAbstractFileIconProvider>

class QObject;

namespace zorvane {

// Icons and type names for a file dialog, decided by what a directory
// listing already tells: folder or file, link or not, and the name. Qt's own
// providers open files to sniff their content, and a file opened and closed
// in this process may be the technote table, whose locks that would drop.
class NameOnlyIconProvider : public QAbstractFileIconProvider {
public:
    QIcon icon(IconType type) const override;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;

    // The one provider, for every file model of the program.
    static NameOnlyIconProvider& shared();
    // Gives every file model inside `root` (a dialog's completers too) the shared provider.
    static void applyTo(QObject& root);
};

}  // namespace zorvane
