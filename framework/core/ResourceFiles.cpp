/*
 * Answers folder queries by scanning the whole catalogue and comparing each entry's folder with
 * the one asked for. The queries first make that folder end in a slash, so the prefix test cannot
 * take "Balls2/" for something inside "Balls/". Both list forms sort what they found by id, while
 * the single lookup stops at the first match.
 */
#include "framework/core/ResourceFiles.h"

#include <algorithm>

#include "platform/object/SmallSort.h"

namespace Corvix {
namespace {

char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

void EndWithSlash(std::string& dire) {
  if (!dire.ends_with('/'))
    dire.push_back('/');
}

}  // namespace

std::vector<ResourceFiles::File> ResourceFiles::FindAll(std::string dire, bool subfolders,
                                                        const Match& match) {
  EndWithSlash(dire);
  std::vector<File> found;
  for (const File& file : Instance().files) {
    if (IsSimilarPath(file.dire, dire, subfolders) && (!match || match(file))) {
      found.push_back(file);
    }
  }
  // Stable, so entries with equal ids, or with none (−1), keep their catalogue order.
  std::stable_sort(found.begin(), found.end(),
                   [](const File& a, const File& b) { return a.Id() < b.Id(); });
  return found;
}

// The pointers stay good only while the catalogue's list is left unchanged.
void ResourceFiles::FindAll(std::string_view dire, bool subfolders, std::vector<const File*>& out) {
  out.clear();
  static std::string folder;  // kept, so asking often does not allocate; main thread only
  folder.assign(dire);
  EndWithSlash(folder);
  for (const File& file : Instance().files) {
    if (IsSimilarPath(file.dire, folder, subfolders))
      out.push_back(&file);
  }
  Platform::SmallStableSort(out.begin(), out.end(),
                            [](const File* a, const File* b) { return a->Id() < b->Id(); });
}

std::optional<ResourceFiles::File> ResourceFiles::Find(std::string dire, bool subfolders,
                                                       const Match& match) {
  EndWithSlash(dire);
  for (const File& file : Instance().files) {
    if (IsSimilarPath(file.dire, dire, subfolders) && (!match || match(file)))
      return file;
  }
  return std::nullopt;
}

bool ResourceFiles::IsSimilarPath(NullableText path, std::string_view str, bool subfolders) {
  if (path.null())
    return false;
  const std::string_view p = path.view();
  // This comparison is case-sensitive, unlike the prefix test below.
  if (!subfolders)
    return p == str;
  // The comparison below reads as many characters of the path as `str` has, so a shorter path must
  // be turned away first.
  if (p.size() < str.size())
    return false;
  return std::equal(str.begin(), str.end(), p.begin(),
                    [](char a, char b) { return LowerAscii(a) == LowerAscii(b); });
}

}  // namespace Corvix
