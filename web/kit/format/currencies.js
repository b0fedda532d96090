// The currencies offered on the Settings screen and in the client and project
// forms: every currency the web engine knows, named in English; a fixed table
// when the engine cannot list them.

const FALLBACK_TABLE =
  'USD US Dollar; EUR Euro; GBP British Pound; JPY Japanese Yen; CHF Swiss Franc; CAD Canadian Dollar; AUD Australian Dollar; ' +
  'NZD New Zealand Dollar; CNY Chinese Yuan; HKD Hong Kong Dollar; SGD Singapore Dollar; TWD New Taiwan Dollar; KRW South Korean Won; ' +
  'INR Indian Rupee; IDR Indonesian Rupiah; MYR Malaysian Ringgit; PHP Philippine Peso; THB Thai Baht; VND Vietnamese Dong; ' +
  'BDT Bangladeshi Taka; PKR Pakistani Rupee; LKR Sri Lankan Rupee; NPR Nepalese Rupee; MMK Myanmar Kyat; KHR Cambodian Riel; ' +
  'LAK Lao Kip; MNT Mongolian Tugrik; KZT Kazakhstani Tenge; UZS Uzbekistani Som; AZN Azerbaijani Manat; GEL Georgian Lari; ' +
  'AMD Armenian Dram; BRL Brazilian Real; MXN Mexican Peso; ARS Argentine Peso; COP Colombian Peso; CLP Chilean Peso; PEN Peruvian Sol; ' +
  'VES Venezuelan Bolívar; UYU Uruguayan Peso; PYG Paraguayan Guarani; BOB Bolivian Boliviano; CRC Costa Rican Colón; ' +
  'PAB Panamanian Balboa; DOP Dominican Peso; GTQ Guatemalan Quetzal; HNL Honduran Lempira; NIO Nicaraguan Córdoba; ' +
  'SVC Salvadoran Colón; CUP Cuban Peso; JMD Jamaican Dollar; TTD Trinidad and Tobago Dollar; BBD Barbadian Dollar; HTG Haitian Gourde; ' +
  'SEK Swedish Krona; NOK Norwegian Krone; DKK Danish Krone; ISK Icelandic Króna; PLN Polish Zloty; CZK Czech Koruna; ' +
  'HUF Hungarian Forint; RON Romanian Leu; BGN Bulgarian Lev; HRK Croatian Kuna; RSD Serbian Dinar; ' +
  'BAM Bosnia-Herzegovina Convertible Mark; MKD Macedonian Denar; ALL Albanian Lek; RUB Russian Ruble; UAH Ukrainian Hryvnia; ' +
  'BYN Belarusian Ruble; MDL Moldovan Leu; TRY Turkish Lira; ILS Israeli New Shekel; SAR Saudi Riyal; ' +
  'AED United Arab Emirates Dirham; QAR Qatari Riyal; KWD Kuwaiti Dinar; BHD Bahraini Dinar; OMR Omani Rial; JOD Jordanian Dinar; ' +
  'LBP Lebanese Pound; IQD Iraqi Dinar; SYP Syrian Pound; YER Yemeni Rial; IRR Iranian Rial; AFN Afghan Afghani; EGP Egyptian Pound; ' +
  'LYD Libyan Dinar; SDG Sudanese Pound; MAD Moroccan Dirham; TND Tunisian Dinar; DZD Algerian Dinar; ZAR South African Rand; ' +
  'NGN Nigerian Naira; KES Kenyan Shilling; GHS Ghanaian Cedi; TZS Tanzanian Shilling; UGX Ugandan Shilling; ETB Ethiopian Birr; ' +
  'RWF Rwandan Franc; SOS Somali Shilling; MGA Malagasy Ariary; MUR Mauritian Rupee; SCR Seychellois Rupee; ' +
  'XOF West African CFA Franc; XAF Central African CFA Franc; CDF Congolese Franc; AOA Angolan Kwanza; MZN Mozambican Metical; ' +
  'ZMW Zambian Kwacha; BWP Botswanan Pula; NAD Namibian Dollar; SZL Swazi Lilangeni; LSL Lesotho Loti; GMD Gambian Dalasi; ' +
  'SLL Sierra Leonean Leone; GNF Guinean Franc; LRD Liberian Dollar; CVE Cape Verdean Escudo; XPF CFP Franc; FJD Fijian Dollar; ' +
  'TOP Tongan Paʻanga; WST Samoan Tala; PGK Papua New Guinean Kina; SBD Solomon Islands Dollar; VUV Vanuatu Vatu; BND Brunei Dollar'

const byName = (a, b) => a.name.localeCompare(b.name)

// The fixed table, sorted by name: used only when the engine cannot list its currencies.
export const FALLBACK_CURRENCIES = Object.freeze(
  FALLBACK_TABLE.split('; ')
    .map((entry) => ({ code: entry.slice(0, 3), name: entry.slice(4) }))
    .sort(byName),
)

let currencyList = null

function platformCurrencies() {
  const codes = Intl.supportedValuesOf('currency')
  if (!Array.isArray(codes) || codes.length === 0) throw new Error('no currencies')
  const names = new Intl.DisplayNames(['en'], { type: 'currency' })
  return codes.map((code) => ({ code, name: names.of(code) || code })).sort(byName)
}

// Every currency, sorted by English name; the same list on every call.
export function listCurrencies() {
  if (!currencyList) {
    try {
      currencyList = Object.freeze(platformCurrencies())
    } catch {
      currencyList = FALLBACK_CURRENCIES
    }
  }
  return currencyList
}
