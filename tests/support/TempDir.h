/*
 * Gives a test its own directory for as long as the object lives. The constructor creates it, path
 * and operator/ build names inside it, and the destructor makes its folders writable before
 * deleting the tree.
 */
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// A fresh directory under the system's temporary folder, removed with everything in it.
class TempDir
{
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorvinal-capture-XXXXXX").string();
        // mkdtemp replaces the X characters in pattern itself, so pattern then holds the real
        // name. On failure m_path stays empty.
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~TempDir()
    {
        std::error_code ignored;
        // With an empty path there is nothing to remove. Symbolic links are skipped below because
        // changing permissions through one would alter its target.
        if (!m_path.empty())
        {
            // A read-only folder inside cannot be emptied until it is writable again.
            for (const auto& entry : std::filesystem::recursive_directory_iterator(m_path, ignored))
                if (entry.is_directory(ignored) && !entry.is_symlink(ignored))
                    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                                 std::filesystem::perm_options::add, ignored);
            std::filesystem::remove_all(m_path, ignored);
        }
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

    // The names in the directory, sorted.
    std::vector<std::string> names() const { return namesIn(m_path); }
    static std::vector<std::string> namesIn(const std::string& path)
    {
        std::vector<std::string> found;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(path, ignored))
            found.push_back(entry.path().filename().string());
        // Directory order is unspecified, so sorting makes the result comparable.
        std::sort(found.begin(), found.end());
        return found;
    }

private:
    std::string m_path;
};
