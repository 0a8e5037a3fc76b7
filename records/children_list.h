// The family's children: each a name and a folder that holds that child's 题目.txt, answers and
// settings. The list lives beside the answer password in the user's configuration, as
// children.json; it is rewritten whole through a new file that replaces it, each change under a
// lock beside it (children.json.lock), and a list that cannot be read, is read-only or is another
// user's is never written over. Nothing here moves or deletes a child's files.
#pragma once

#include <QString>
#include <optional>
#include <stdexcept>
#include <vector>

struct Child {
  QString name;
  QString folder;  // absolute
};

// A refused change or a list that cannot be read: one Chinese sentence for the command line or
// a box.
class ChildrenError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ChildrenList {
 public:
  static constexpr int kMaxNameLength = 20;  // characters, not bytes
  // More than a family has: a longer list is taken as damaged, and no child is added beyond it.
  static constexpr int kMaxChildren = 200;
  // Where a new child's folder goes, under the home folder: ~/算灵宝/<name>.
  static const QString kChildrenFolder;

  // `home` is the home folder: the parent of new children's folders and the folder the first
  // child may adopt.
  explicit ChildrenList(QString file = defaultFile(), QString home = {});

  // children.json in the folder of the answer password's settings.
  [[nodiscard]] static QString defaultFile();
  [[nodiscard]] const QString& file() const { return file_; }

  // In the order they were added. No file is an empty list; a file that cannot be read or is
  // not ours throws ChildrenError.
  [[nodiscard]] std::vector<Child> children() const;
  // Letter case is ignored ("tom" finds Tom); names are unique in the same way.
  [[nodiscard]] std::optional<Child> find(const QString& name) const;

  // A new child. Without a folder the child gets ~/算灵宝/<name>, made if missing; a given
  // folder must exist and is adopted as it is. Throws ChildrenError with the reason when the
  // name or folder is refused or the list cannot be written.
  Child add(const QString& name, const QString& folder = {});
  // The name only: the folder and its files stay where they are.
  void rename(const QString& name, const QString& newName);
  // Off the list; the child's folder and files are left untouched.
  void remove(const QString& name);

  // The family's first child may keep the records already in the home folder: true when the
  // list is empty (and readable) and ~/题目.txt exists. Adopting is add(name, home).
  [[nodiscard]] bool offersHomeFolder() const;
  [[nodiscard]] const QString& home() const { return home_; }

  // Why a name cannot be a child's name, or empty when it can (uniqueness aside). The name is
  // taken as normalized() gives it.
  [[nodiscard]] static QString nameProblem(const QString& name);
  // Surrounding blanks dropped, Unicode composed (NFC): the name as the list keeps it.
  [[nodiscard]] static QString normalized(const QString& name);

 private:
  QString file_;
  QString home_;
};
