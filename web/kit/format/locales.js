// The locales offered on the Settings screen: "System Default" first, then the
// fixed table sorted by its English label.

// By language: its English name, then code and the text in parentheses, one
// row per region.
const LOCALE_TABLE = [
  ['English', 'en-US United States; en-GB United Kingdom; en-AU Australia; en-CA Canada; en-NZ New Zealand; en-IE Ireland; en-IN India; en-ZA South Africa; en-SG Singapore; en-HK Hong Kong; en-PH Philippines; en-NG Nigeria; en-KE Kenya; en-GH Ghana; en-PK Pakistan'],
  ['Spanish', 'es-ES Spain; es-MX Mexico; es-AR Argentina; es-CO Colombia; es-CL Chile; es-PE Peru; es-VE Venezuela; es-EC Ecuador; es-GT Guatemala; es-CU Cuba; es-BO Bolivia; es-DO Dominican Republic; es-HN Honduras; es-PY Paraguay; es-SV El Salvador; es-NI Nicaragua; es-CR Costa Rica; es-PA Panama; es-UY Uruguay; es-PR Puerto Rico'],
  ['Portuguese', 'pt-BR Brazil; pt-PT Portugal; pt-AO Angola; pt-MZ Mozambique'],
  ['French', "fr-FR France; fr-BE Belgium; fr-CA Canada; fr-CH Switzerland; fr-LU Luxembourg; fr-SN Senegal; fr-CI Côte d'Ivoire; fr-CM Cameroon; fr-CD Congo - Kinshasa; fr-MA Morocco; fr-TN Tunisia; fr-DZ Algeria"],
  ['German', 'de-DE Germany; de-AT Austria; de-CH Switzerland; de-LU Luxembourg; de-LI Liechtenstein'],
  ['Italian', 'it-IT Italy; it-CH Switzerland'],
  ['Dutch', 'nl-NL Netherlands; nl-BE Belgium'],
  ['Swedish', 'sv-SE Sweden; sv-FI Finland'],
  ['Norwegian Bokmål', 'nb-NO Norway'],
  ['Norwegian Nynorsk', 'nn-NO Norway'],
  ['Danish', 'da-DK Denmark'],
  ['Finnish', 'fi-FI Finland'],
  ['Icelandic', 'is-IS Iceland'],
  ['Estonian', 'et-EE Estonia'],
  ['Latvian', 'lv-LV Latvia'],
  ['Lithuanian', 'lt-LT Lithuania'],
  ['Polish', 'pl-PL Poland'],
  ['Czech', 'cs-CZ Czech Republic'],
  ['Slovak', 'sk-SK Slovakia'],
  ['Hungarian', 'hu-HU Hungary'],
  ['Romanian', 'ro-RO Romania'],
  ['Bulgarian', 'bg-BG Bulgaria'],
  ['Croatian', 'hr-HR Croatia'],
  ['Serbian', 'sr-RS Serbia'],
  ['Slovenian', 'sl-SI Slovenia'],
  ['Bosnian', 'bs-BA Bosnia and Herzegovina'],
  ['Macedonian', 'mk-MK North Macedonia'],
  ['Albanian', 'sq-AL Albania'],
  ['Russian', 'ru-RU Russia'],
  ['Ukrainian', 'uk-UA Ukraine'],
  ['Belarusian', 'be-BY Belarus'],
  ['Georgian', 'ka-GE Georgia'],
  ['Armenian', 'hy-AM Armenia'],
  ['Azerbaijani', 'az-AZ Azerbaijan'],
  ['Kazakh', 'kk-KZ Kazakhstan'],
  ['Uzbek', 'uz-UZ Uzbekistan'],
  ['Greek', 'el-GR Greece; el-CY Cyprus'],
  ['Turkish', 'tr-TR Turkey'],
  ['Arabic', 'ar-SA Saudi Arabia; ar-EG Egypt; ar-AE United Arab Emirates; ar-MA Morocco; ar-DZ Algeria; ar-TN Tunisia; ar-IQ Iraq; ar-JO Jordan; ar-LB Lebanon; ar-KW Kuwait; ar-QA Qatar; ar-BH Bahrain; ar-OM Oman; ar-YE Yemen; ar-LY Libya; ar-SD Sudan; ar-SY Syria; ar-PS Palestine'],
  ['Hebrew', 'he-IL Israel'],
  ['Persian', 'fa-IR Iran; fa-AF Afghanistan'],
  ['Pashto', 'ps-AF Afghanistan'],
  ['Hindi', 'hi-IN India'],
  ['Bengali', 'bn-BD Bangladesh; bn-IN India'],
  ['Tamil', 'ta-IN India; ta-LK Sri Lanka'],
  ['Telugu', 'te-IN India'],
  ['Marathi', 'mr-IN India'],
  ['Gujarati', 'gu-IN India'],
  ['Kannada', 'kn-IN India'],
  ['Malayalam', 'ml-IN India'],
  ['Punjabi', 'pa-IN India'],
  ['Odia', 'or-IN India'],
  ['Assamese', 'as-IN India'],
  ['Urdu', 'ur-PK Pakistan'],
  ['Sinhala', 'si-LK Sri Lanka'],
  ['Nepali', 'ne-NP Nepal'],
  ['Burmese', 'my-MM Myanmar'],
  ['Thai', 'th-TH Thailand'],
  ['Vietnamese', 'vi-VN Vietnam'],
  ['Indonesian', 'id-ID Indonesia'],
  ['Malay', 'ms-MY Malaysia; ms-SG Singapore'],
  ['Filipino', 'fil-PH Philippines'],
  ['Khmer', 'km-KH Cambodia'],
  ['Lao', 'lo-LA Laos'],
  ['Chinese', 'zh-CN Simplified, China; zh-TW Traditional, Taiwan; zh-HK Traditional, Hong Kong; zh-SG Simplified, Singapore'],
  ['Japanese', 'ja-JP Japan'],
  ['Korean', 'ko-KR South Korea'],
  ['Mongolian', 'mn-MN Mongolia'],
  ['Swahili', 'sw-KE Kenya; sw-TZ Tanzania'],
  ['Amharic', 'am-ET Ethiopia'],
  ['Afrikaans', 'af-ZA South Africa'],
  ['Zulu', 'zu-ZA South Africa'],
  ['Xhosa', 'xh-ZA South Africa'],
  ['Yoruba', 'yo-NG Nigeria'],
  ['Igbo', 'ig-NG Nigeria'],
  ['Hausa', 'ha-NG Nigeria'],
  ['Kinyarwanda', 'rw-RW Rwanda'],
  ['Somali', 'so-SO Somalia'],
  ['Malagasy', 'mg-MG Madagascar'],
  ['Catalan', 'ca-ES Spain'],
  ['Basque', 'eu-ES Spain'],
  ['Galician', 'gl-ES Spain'],
  ['Welsh', 'cy-GB United Kingdom'],
  ['Irish', 'ga-IE Ireland'],
  ['Scottish Gaelic', 'gd-GB United Kingdom'],
  ['Māori', 'mi-NZ New Zealand'],
  ['Tongan', 'to-TO Tonga'],
  ['Samoan', 'sm-WS Samoa'],
  ['Fijian', 'fj-FJ Fiji'],
]

function tableRows() {
  const rows = []
  for (const [language, regions] of LOCALE_TABLE) {
    for (const entry of regions.split('; ')) {
      const space = entry.indexOf(' ')
      rows.push({ code: entry.slice(0, space), name: `${language} (${entry.slice(space + 1)})` })
    }
  }
  return rows
}

export const SYSTEM_LOCALE = { code: 'system', name: 'System Default' }

// Every locale choice: "System Default", then the table in name order (the
// engine's default collation).
export const LOCALE_OPTIONS = Object.freeze([
  SYSTEM_LOCALE,
  ...tableRows()
    .filter((row) => row.code !== 'system')
    .sort((a, b) => a.name.localeCompare(b.name)),
])
