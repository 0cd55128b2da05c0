#pragma once

#include <string>
#include <vector>

#include "book/records.h"
#include "model/birth_date.h"
#include "model/code_page.h"

// kinroll --export DIR/ and --import DIR/: the records as a vdir, one card a
// file named after its UID, the layout that khard and vdirsyncer keep an
// address book in.
namespace kinroll::addressbook {

// Whether an export's or an import's target is a folder: its name ends in
// "/", or it is one (through its symbolic links).
bool names_folder(const std::string& target);

// Writes each record as FOLDER/UID.vcf, each file replaced whole and only
// where its card changed; makes the folder first when it is missing. Then
// the folder mirrors the records: a card this program wrote (a file named as
// its UIDs are, whose PRODID is this program's) of a record that is gone is
// removed; every other file is left as it is.
void export_to_folder(const book::RecordTable& table, const std::string& folder,
                      const model::CodePage& code_page, const model::CalendarDate& today);

// The vCard files of a folder, in name order: the regular files whose name
// ends in ".vcf", but the hidden ones (a synchronising program's files in
// the making).
std::vector<std::string> card_files(const std::string& folder);

}  // namespace kinroll::addressbook
