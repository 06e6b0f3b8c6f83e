#pragma once

// The small controls the bank and card ledger screens share: the grouped category
// picker, the category chip, the VAT input section, the supplier drop-down of rules, the
// ledger filter controls and the uncategorised banner. None takes a bank type.
#include "screens/finance/bank/category_chip.h"
#include "screens/finance/bank/grouped_category_picker.h"
#include "screens/finance/bank/ledger_filter_controls.h"
#include "screens/finance/bank/supplier_dropdown.h"
#include "screens/finance/bank/uncategorised_banner.h"
#include "screens/finance/bank/vat_input_section.h"
