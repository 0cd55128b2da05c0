#pragma once

#include <string>
#include <vector>

#include "book/records.h"

namespace bench {

inline constexpr int kContacts = 1111;
inline constexpr std::size_t kLongField = 255;

// 1111 contacts whose birthday keys fall strictly from the first to the last,
// so sorting them takes n(n-1)/2 exchanges. A year's days give only 366 keys,
// so the days run to 99: the sorter only reads month and day as numbers.
std::vector<kinroll::model::ContactRecord> reverse_birthday_contacts();

// The same birthdays, every other field 255 characters long: a record file of
// 1.15 MB.
std::vector<kinroll::model::ContactRecord> long_field_contacts();

// The reverse-order contacts turned round: in birthday order, as the sorter leaves them.
std::vector<kinroll::model::ContactRecord> in_birthday_order(
    std::vector<kinroll::model::ContactRecord> contacts);

// The record file of the contacts as the programs write it: " N ", then five
// lines each, CR LF, a field between double quotes where it needs them.
std::string record_file_bytes(const std::vector<kinroll::model::ContactRecord>& contacts);

// The same contacts in the peer address book's own file format.
std::string peer_file_bytes(const std::vector<kinroll::model::ContactRecord>& contacts);

void write_bytes(const std::string& path, const std::string& bytes);

}  // namespace bench
