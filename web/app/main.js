// The main window's page.
import { createApp } from 'vue'
import '../kit/bridge.js'
import { createPinia } from 'pinia'
import App from './App.vue'
import { createAppRouter } from './router.js'
import { installPlaces } from './places.js'
import { tooltip } from '../kit/directives/tooltip.js'
import { loadBaseFonts } from '../kit/appearance/fonts.js'

loadBaseFonts()
const app = createApp(App).use(createPinia()).use(createAppRouter()).directive('tooltip', tooltip)
installPlaces(app)
app.mount('#app')

