/*
 * Checks an integration's configured folder, tag and layout code by their text alone, without
 * touching the disk, and answers by return value.
 */
#include "export/integrationrules.h"
#include "export/layouts.h"
#include <QDir>

namespace IntegrationRules {

FolderProblem folderProblem(const QString &folder)
{
    if (folder.trimmed().isEmpty())
        return FolderProblem::Empty;
    // As the writer reads it: a blank before the "/" makes it relative.
    if (!QDir::isAbsolutePath(folder))
        return FolderProblem::Relative;
    return FolderProblem::None;
}

bool isPlainNamePart(const QString &tag)
{
    // Just these two exact names are refused: "..A" passes, and so does an empty tag.
    if (tag == QLatin1String(".") || tag == QLatin1String(".."))
        return false;
    for (QChar c : tag)
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control)
            return false;
    return true;
}

bool layoutUsesTag(const QString &layoutCode)
{
    return exportLayout(layoutCode).namesCarryClock;
}

}   // namespace IntegrationRules
