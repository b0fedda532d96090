// The mini-timer window's page: one component with its own store library,
// without the router or the tooltip directive.
import { createApp } from 'vue'
import { createPinia } from 'pinia'
import '../kit/bridge.js'
import MiniTimer from '../tracking/views/MiniTimer.vue'
import { loadBaseFonts } from '../kit/appearance/fonts.js'
import { linkDomainStores } from './domainLinks.js'

loadBaseFonts()
const app = createApp(MiniTimer).use(createPinia())
linkDomainStores()
app.mount('#app')
