// The main window's page.
import { createApp } from 'vue'
import './bridge.js'
import { createPinia } from 'pinia'
import App from './App.vue'
import { createAppRouter } from './router.js'
import { tooltip } from './directives/tooltip.js'
import { loadBaseFonts } from './appearance/fonts.js'

loadBaseFonts()
createApp(App).use(createPinia()).use(createAppRouter()).directive('tooltip', tooltip).mount('#app')

