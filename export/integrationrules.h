#pragma once
#include <QString>

// What the run refuses about an integration's configuration before it writes
// anything. The console checks the same rules on every store, so that what is
// stored is what will run.
namespace IntegrationRules {

// A folder the files can go to: not empty, and absolute (a relative one would
// depend on where the process was started). Whether it exists is the
// writer's to find out.
enum class FolderProblem { None, Empty, Relative };
FolderProblem folderProblem(const QString &folder);

// A Mtrix tag goes into every name as it is: it must not name a folder or a
// place outside the folder, nor carry characters that break a listing.
bool isPlainNamePart(const QString &tag);
// Whether the layout's names carry the tag (Mtrix).
bool layoutUsesTag(const QString &layoutCode);

}   // namespace IntegrationRules
