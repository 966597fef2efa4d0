// The detail browse's test fixture: two logs with lines of known price, quantity,
// weight and tax, the header browse with F3 opening the detail browse, and the header
// totals as stored.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "log/flogdet.h"
#include "log/fopendb.h"
#include "log/logger.h"
#include "log_fixture.h"
#include "services/forms/dbedit.h"
#include "services/keys/key_codes.h"

namespace kova::test {
using namespace kova::key;

struct Totals {
  double subtotal = 0, taxes = 0, weight = 0;
};

class DetailBrowse : public LogTest {
 protected:
  void SetUp() override {
    LogTest::SetUp();
    make_all();
    // Their headers start with the sums of their lines.
    make(data::loghead(),
         {header("1001", 1, 501, 0.06, {40.00, 1.80, 12.0}), header("1002", 2, 502, 0.05, {14.00, 0.70, 0.5})});
    // Log 1001: a taxable line 3 x 10.00 of unit weight 2, an untaxed 4 x 2.50 of 1.5;
    // log 1002: a taxable 2 x 7.00 of 0.25.
    make(data::logdet(), {line("1001", "WIDGET", 3, 10.00, 2, true), line("1001", "NUT", 4, 2.50, 1.5, false),
                          line("1002", "BOLT", 2, 7.00, 0.25, true)});
    make(data::inv(), {item("AXLE", "Steel axle", 12.00, 1.5, true), item("SPRING", "Coil spring", 3.00, 0.2, false)});
  }

  static Fields header(const char* log, int customer, int invoice, double taxrate, const Totals& totals) {
    return {{"LOG", Value::chr(log)},
            {"CUSTOMER", Value::num(customer)},
            {"INVOICE", Value::num(invoice)},
            {"TAXRATE", Value::num(taxrate, 7, 5)},
            {"SUBTOTAL", Value::num(totals.subtotal, 2)},
            {"TAXES", Value::num(totals.taxes, 2)},
            {"WEIGHT", Value::num(totals.weight, 3)}};
  }
  static Fields line(const char* log, const char* item, int qty, double price, double weight, bool taxable) {
    return {{"LOG", Value::chr(log)},        {"ITEM", Value::chr(item)},        {"QTY", Value::num(qty)},
            {"PRICE", Value::num(price, 2)}, {"WEIGHT", Value::num(weight, 3)}, {"TAXABLE", Value::logic(taxable)}};
  }
  static Fields item(const char* code, const char* desc, double price, double weight, bool taxable) {
    return {{"ITEM", Value::chr(code)},         {"DESC", Value::chr(desc)},        {"PRICE", Value::num(price, 2)},
            {"COST", Value::num(price / 2, 2)}, {"WEIGHT", Value::num(weight, 2)}, {"TAXABLE", Value::logic(taxable)},
            {"CLASS", Value::chr("HW")},        {"ONHAND", Value::num(40)}};
  }

  // The log as the operator reaches it: the header browse, where F3 opens the detail
  // browse of the selected header (its handler's F3 row), other keys as any log
  // browse handles them. False when the script ran out inside.
  bool run_log() {
    const bool ran_out = s.run([&] {
      shiplog::logger_with(s.rt(), [](Runtime& rt, int mode, int column) {
        if (mode == dbedit_mode::kException && rt.keys.lastkey() == kF3) {
          shiplog::log_details(rt);
          return dbedit_result::kRepaint;
        }
        return shiplog::log_idle_keys(rt, mode, column);
      });
    });
    return !ran_out;
  }

  // The detail table read afresh (the log closes everything when it ends).
  struct Line {
    std::string log, item;
    double qty, price, weight;
    bool taxable, deleted;
    Value date, customer, invoice;
  };
  std::vector<Line> lines() {
    std::vector<Line> out;
    table::Workspace& ws = s.rt().db;
    ws.select(30);
    s.use("LOGDET.DBF", "CHECK");
    table::Area& a = ws.current();
    table::Table& t = a.table();
    auto get = [&t](const char* name) { return t.get(t.field_index(name)); };
    for (uint32_t r = 1; r <= a.lastrec(); ++r) {
      a.go_to(r);
      out.push_back({trim(get("LOG").text()), trim(get("ITEM").text()), get("QTY").number(), get("PRICE").number(),
                     get("WEIGHT").number(), get("TAXABLE").truth(), a.deleted(), get("DATE"), get("CUSTOMER"),
                     get("INVOICE")});
    }
    ws.close_current();
    return out;
  }
  // What the header holds.
  Totals stored(const std::string& log) {
    table::Workspace& ws = s.rt().db;
    ws.select(30);
    s.use("LOGHEAD.DBF", "CHECK");
    table::Area& a = ws.current();
    table::Table& t = a.table();
    Totals out;
    for (uint32_t r = 1; r <= a.lastrec(); ++r) {
      a.go_to(r);
      if (trim(t.get(t.field_index("LOG")).text()) != log) continue;
      out = {t.get(t.field_index("SUBTOTAL")).number(), t.get(t.field_index("TAXES")).number(),
             t.get(t.field_index("WEIGHT")).number()};
    }
    ws.close_current();
    return out;
  }
  void expect_totals(const std::string& log, const Totals& want) {
    SCOPED_TRACE("log " + log);
    const Totals got = stored(log);
    EXPECT_NEAR(got.subtotal, std::round(want.subtotal * 100) / 100, 1e-9);
    EXPECT_NEAR(got.taxes, std::round(want.taxes * 100) / 100, 1e-9);
    EXPECT_NEAR(got.weight, std::round(want.weight * 1000) / 1000, 1e-9);
  }
  static std::string trim(const std::string& s) {
    const size_t end = s.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : s.substr(0, end + 1);
  }
  // The detail line the browse stands on, read while the program waits.
  std::string current_item() {
    table::Table& t = s.rt().db.area(shiplog::kLogDetArea).table();
    return trim(t.get(t.field_index("ITEM")).text());
  }
};

}  // namespace kova::test
