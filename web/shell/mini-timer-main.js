// The mini-timer window's page.
import { createApp } from 'vue'
import './bridge.js'
import MiniTimerPlaceholder from './MiniTimerPlaceholder.vue'

createApp(MiniTimerPlaceholder).mount('#app')
