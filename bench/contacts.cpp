/*
 * Builds the contacts the benchmarks run on and the bytes of the files that hold them. One
 * generator makes the reverse-birthday list by counting months and days down, and the long-field
 * and birthday-order lists are derived from it, so the lists differ only in field length or order.
 * The two serializers turn a list into text without touching the disk, and a separate writer puts
 * such bytes in a file. Nothing is random, so each run gets the same data.
 */
#include "bench/contacts.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "model/item_reader.h"

namespace bench {
namespace {

constexpr const char* kFirst[] = {"Ada",   "Bruno", "Clara", "Dmitri", "Elsa", "Farid",
                                  "Greta", "Hugo",  "Ines",  "Jonas",  "Kira", "Lars"};
constexpr const char* kLast[] = {"Albers", "Brandt", "Castell", "Dorn",    "Eckert",
                                 "Falk",   "Gruber", "Haller",  "Imhof",   "Jansen",
                                 "Keller", "Lorenz", "Moser",   "Neumann", "Ortner"};
constexpr const char* kStreets[] = {"Linden Street", "Mill Road", "Harbour Lane", "Oak Avenue"};
constexpr const char* kCities[] = {"Springfield IL 62701", "Portland OR 97201", "Madison WI 53703",
                                   "Burlington VT 05401"};

}  // namespace

std::vector<kinroll::model::ContactRecord> reverse_birthday_contacts() {
  std::vector<kinroll::model::ContactRecord> contacts;
  for (int month = 12; month >= 1 && contacts.size() < kContacts; --month) {
    // Twelve months of 99 days would give 1188 keys, so the size check ends the run at 1111:
    // months 12 to 2 supply 1089 and month 1 the last 22, from day 99 down to 78.
    for (int day = 99; day >= 1 && contacts.size() < kContacts; --day) {
      int n = static_cast<int>(contacts.size());
      // The last name moves on once per twelve contacts, so a full name first repeats after 12 *
      // 15 = 180 of them.
      std::string name = std::string(kFirst[n % 12]) + " " + kLast[(n / 12) % 15];
      std::string street = std::to_string(1 + n % 97) + " " + kStreets[n % 4];
      std::string birth = std::to_string(month) + "/" + (day < 10 ? "0" : "") +
                          std::to_string(day) + "/" + std::to_string(1930 + n % 70);
      std::string phone = "555-" + std::to_string(1000 + n);
      contacts.push_back({name, street, kCities[n % 4], birth, phone});
    }
  }
  return contacts;
}

std::vector<kinroll::model::ContactRecord> long_field_contacts() {
  std::vector<kinroll::model::ContactRecord> contacts = reverse_birthday_contacts();
  for (kinroll::model::ContactRecord& contact : contacts) {
    for (int field : {kinroll::model::field::name, kinroll::model::field::street_address,
                      kinroll::model::field::city_state_zip, kinroll::model::field::phone_number}) {
      // Each pass doubles the text and adds a space, so "Ada Albers" grows 10, 21, 43, 87, 175,
      // 351 and is then cut to 255. The birth date is left out of the field list because the sort
      // key comes from it.
      std::string& text = contact[field];
      while (text.size() < kLongField) text += " " + text;
      text.resize(kLongField);
    }
  }
  return contacts;
}

std::vector<kinroll::model::ContactRecord> in_birthday_order(
    std::vector<kinroll::model::ContactRecord> contacts) {
  // Reversing is enough to sort here only because the keys fall strictly; a list in another order
  // would not come out sorted.
  std::reverse(contacts.begin(), contacts.end());
  return contacts;
}

std::string record_file_bytes(const std::vector<kinroll::model::ContactRecord>& contacts) {
  std::string bytes = " ";
  bytes += std::to_string(contacts.size());
  bytes += " \r\n";
  for (const auto& contact : contacts) {
    for (const std::string& field : contact) bytes += kinroll::model::field_line(field) + "\r\n";
  }
  return bytes;
}

std::string peer_file_bytes(const std::vector<kinroll::model::ContactRecord>& contacts) {
  std::string bytes = "# abook addressbook file\n\n[format]\nprogram=abook\nversion=0.6.1\n\n";
  for (std::size_t n = 0; n < contacts.size(); ++n) {
    const auto& contact = contacts[n];
    bytes += "\n[" + std::to_string(n) + "]\n";
    bytes += "name=" + contact[kinroll::model::field::name] + "\n";
    bytes += "address=" + contact[kinroll::model::field::street_address] + "\n";
    bytes += "city=" + contact[kinroll::model::field::city_state_zip] + "\n";
    bytes += "phone=" + contact[kinroll::model::field::phone_number] + "\n";
    bytes += "custom1=" + contact[kinroll::model::field::birth_date] + "\n";
  }
  return bytes;
}

void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  // The stream buffers, so a full disk may show only at the flush. A failed open leaves the stream
  // in a failed state and ends up here too.
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

}  // namespace bench
