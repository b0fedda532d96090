// The mini-timer window's page: one component, without the store library,
// the router or the tooltip directive.
import { createApp } from 'vue'
import './bridge.js'
import MiniTimer from '../tracking/views/MiniTimer.vue'

createApp(MiniTimer).mount('#app')
