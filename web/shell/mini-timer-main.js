// The mini-timer window's page.
import { createApp } from 'vue'
import MiniTimerPlaceholder from './MiniTimerPlaceholder.vue'

createApp(MiniTimerPlaceholder).mount('#app')
