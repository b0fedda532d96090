// Lint rules of the page code: ESLint's recommended rules, the Vue plugin's
// recommended rules for single-file components, and three house rules: only
// stores (and the page tests' stand-in) talk to the native side; the kit
// (web/kit/) knows no screen and no part of the frame (web/app/); and the
// domains stand in one order, each using only the kit and the domains before
// it, never a later one nor the frame.
import js from '@eslint/js'
import vue from 'eslint-plugin-vue'
import globals from 'globals'

// The domain folders, in their order.
const DOMAINS = ['clients', 'tracking', 'billing', 'capture', 'reports', 'settings']

// Imports of any of the folders `names` of web/, relative or through "@/".
const importsOf = (names) => `^(\\.\\./)+(${names.join('|')})/|^@/(${names.join('|')})/`

// Only a store may import the bridge module: screens call stores, stores call the bridge.
const bridgePattern = {
  regex: '(^|/)bridge\\.js$',
  message: 'Screens and helpers call a store; only stores (web/**/stores/) call the bridge.',
}

// The kit is what every screen builds on: it may import nothing of a screen
// folder or of the frame, which both import the kit.
const kitPattern = {
  regex: importsOf(['app', ...DOMAINS]),
  message: 'web/kit/ imports no screen folder and nothing of web/app/.',
}

// A domain uses the kit and the domains before it: a later domain's panel on
// its screen is a named place that web/app/ fills (kit/places.js).
const orderPattern = (index) => ({
  regex: importsOf([...DOMAINS.slice(index + 1), 'app']),
  message: `${DOMAINS[index]}/ imports only the kit and ${DOMAINS.slice(0, index).join(', ') || 'no other domain'}: a later domain's panel or store is handed over by web/app/.`,
})

// Refuses the patterns in static imports and re-exports, and in dynamic
// import() of a written path (the selector's regex may hold no slash).
const restrict = (...patterns) => ({
  'no-restricted-imports': ['error', { patterns }],
  'no-restricted-syntax': [
    'error',
    ...patterns.map(({ regex, message }) => ({
      selector: `ImportExpression[source.value=/${regex.replaceAll('/', '\\x2F')}/]`,
      message,
    })),
  ],
})
const unrestricted = { 'no-restricted-imports': 'off', 'no-restricted-syntax': 'off' }

export default [
  { ignores: ['dist/**', 'node_modules/**'] },
  js.configs.recommended,
  ...vue.configs['flat/recommended'],
  {
    languageOptions: {
      ecmaVersion: 2022,
      sourceType: 'module',
      globals: { ...globals.browser },
    },
    rules: {
      // Layout is left to the formatter the files were written with.
      'vue/max-attributes-per-line': 'off',
      'vue/singleline-html-element-content-newline': 'off',
      'vue/multiline-html-element-content-newline': 'off',
      'vue/html-self-closing': 'off',
      'vue/html-indent': 'off',
      'vue/html-closing-bracket-newline': 'off',
      // Screens are named by their route (Clients, Projects, ...): one word is their name.
      'vue/multi-word-component-names': 'off',
      'no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_', caughtErrors: 'none' }],
      'no-empty': ['error', { allowEmptyCatch: true }],
      ...restrict(bridgePattern),
    },
  },
  ...DOMAINS.flatMap((domain, index) => [
    { files: [`${domain}/**`], rules: restrict(bridgePattern, orderPattern(index)) },
    // A domain's stores call the bridge, and still keep the order.
    { files: [`${domain}/**/stores/**`], rules: restrict(orderPattern(index)) },
  ]),
  {
    files: ['kit/**'],
    rules: restrict(bridgePattern, kitPattern),
  },
  {
    // The entry points (which load the bridge for its side effect) and the
    // test stand-in of the bridge.
    files: ['app/main.js', 'app/mini-timer-main.js', 'kit/testing/**'],
    rules: unrestricted,
  },
  {
    // The kit's stores call the bridge, and still know no screen.
    files: ['kit/stores/**'],
    ignores: ['**/*.spec.js'],
    rules: restrict(kitPattern),
  },
  {
    files: ['**/*.spec.js', 'kit/testing/**'],
    languageOptions: { globals: { ...globals.node } },
    // Tests replace the bridge with its stand-in by importing both, and define
    // the small components they mount beside each other.
    rules: { ...unrestricted, 'vue/one-component-per-file': 'off' },
  },
  {
    files: ['*.config.js', 'importCycles.js'],
    languageOptions: { globals: { ...globals.node } },
  },
]
